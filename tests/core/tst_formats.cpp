#include "core/Formats.h"

#include <QtTest>

class TestFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { Formats::resetToUserLocale(QLocale(QLocale::German, QLocale::Germany)); }
    // The formats are the process's: each test leaves those of the system behind.
    void cleanup() { Formats::resetToUserLocale(); }

    void decimalCommaLocaleBeforeStartUp()
    {
        bool ok = true;
        Formats::toDouble(QStringLiteral("12.50"), &ok);
        QVERIFY(!ok);
        QCOMPARE(Formats::toDouble(QStringLiteral("12,50")), 12.5);
    }

    void registerNumbersParseAfterStartUp()
    {
        Formats::applyBackupFormats();
        Formats::applyRunningFormats();
        bool ok = false;
        QCOMPARE(Formats::toDouble(QStringLiteral("12.50"), &ok), 12.5);
        QVERIFY(ok);
        QCOMPARE(Formats::fromDouble(12.5), QStringLiteral("12.5"));
        QCOMPARE(Formats::shortDateText(QDate(2026, 12, 14)), QStringLiteral("14-12-26"));
        QCOMPARE(Formats::shortTimeText(QTime(9, 5, 7)), QStringLiteral("09:05:07"));
    }

    void backupTimeFormatUsesBlanks()
    {
        Formats::applyBackupFormats();
        QCOMPARE(Formats::shortTimeText(QTime(9, 5, 7)), QStringLiteral("09 05 07"));
    }

    void formatDateTime_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grid date") << "dd.mm.yyyy" << "04.03.2026";
        QTest::newRow("file time") << "hh-nn" << "07-08";
        QTest::newRow("minutes after hour") << "hh:mm" << "07:08";
        QTest::newRow("short year") << "DD-MM-YY" << "04-03-26";
        QTest::newRow("quoted text") << "'Z 'dd" << "Z 04";
    }
    void formatDateTime()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, expected);
        QCOMPARE(Formats::formatDateTime(pattern, QDateTime(QDate(2026, 3, 4), QTime(7, 8, 9))), expected);
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals") << "0.00" << 12.5 << "12.50";
        QTest::newRow("three decimals") << "0.000" << -1.0 << "-1.000";
        QTest::newRow("whole") << "0" << 2401209000.0 << "2401209000";
        QTest::newRow("grouping") << "#,##0.00" << 1234567.891 << "1,234,567.89";
        QTest::newRow("optional decimals") << "0.##" << 3.10 << "3.1";
        QTest::newRow("negative zero") << "0.00" << -0.001 << "0.00";
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, expected);
        Formats::applyRunningFormats();
        QCOMPARE(Formats::formatFloat(pattern, value), expected);
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
