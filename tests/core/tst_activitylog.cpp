#include "core/ActivityLog.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestActivityLog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithOneEmptyLineAndSplitsLineBreaks()
    {
        ActivityLog log;
        log.append(QStringLiteral("a\r\nb\nc"));
        QCOMPARE(log.lines(), QStringList({QString(), u"a"_s, u"b"_s, u"c"_s}));
    }

    void dropsOldestLinesPastCapacity()
    {
        ActivityLog log;
        const QString line(999, QLatin1Char('x'));
        for (int i = 0; i < 200; ++i)
            log.append(line + QString::number(i % 10));
        QVERIFY(log.characterCount() <= ActivityLog::Capacity);
        QVERIFY(log.characterCount() > ActivityLog::Capacity - 1001);
        QCOMPARE(log.lines().constLast(), line + QStringLiteral("9"));
    }
};

QTEST_GUILESS_MAIN(TestActivityLog)
#include "tst_activitylog.moc"
