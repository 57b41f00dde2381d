/*
 * Checks that JournalPeriod gives an export the same rows, values and order from every engine
 * BothEngines adds. Before each test, init writes one small journal: three Z-reports over two
 * registers, two receipts of A1's report 7 and one sale line. rowsOfAPeriod checks which Z-reports
 * a register and date range select. valuesAsStored checks the types handed to the reader's
 * callback and that the callback can stop the read.
 */
#include "BothEngines.h"
#include "db/Database.h"
#include "db/repositories/JournalPeriod.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The journal of a period as an export reads it: the same rows, values and
// order from a file and from a server.
class TestJournalPeriod : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every test function runs once for each engine row added here, so each engine gets the same
    // checks.
    void initTestCase_data() { BothEngines::addEngines(); }

    void init()
    {
        m_db = std::make_unique<Database>();
        BothEngines::openEmpty(*m_db, m_dir);
        // A1's reports go in out of date order, so the expected order (6 before 7) must come from
        // the query. The 23:59:59 time tests the end of a day.
        m_db->exec(u"INSERT INTO tb_z (zn, z, data_z, NChk, NRet, STax0, STax1) VALUES"
                   " ('B2', 4, '2026-03-02 21:00:00', 3, 0, '10.50', '0'),"
                   " ('A1', 7, '2026-03-01 23:59:59', 2, 1, '1234.00', NULL),"
                   " ('A1', 6, '2026-02-28 20:00:00', 1, 0, '5', '0.10')"_s);
        m_db->exec(u"INSERT INTO tb_ch (di_chek, type_ch, data_ch, z, zn, sum_ch, sum_disc) VALUES"
                   " (12, 'Фиск.чек', '2026-03-01 09:00:00', 7, 'A1', '20.00', NULL),"
                   " (11, 'Возврат', '2026-03-01 08:00:00', 7, 'A1', '-3.40', '0.00')"_s);
        // The doubled quote is SQL escaping; valuesAsStored expects the name back as Сир 'Р'.
        m_db->exec(u"INSERT INTO tb_pr (di_chek, data_pr, code_pr, name_pr, tax_pr, price_pr, qty_pr, sum_pr, zn)"
                   " VALUES (12, '2026-03-01 09:00:00', '0042', 'Сир ''Р''', 'А', 12.5, 1.6, 20, 'A1')"_s);
    }
    void cleanup() { m_db.reset(); }

    void rowsOfAPeriod_data()
    {
        QTest::addColumn<QString>("zn");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("zReports");
        // An empty register or a null date leaves that bound open; rows come sorted by register,
        // then by report within A1.
        QTest::newRow("everything") << QString() << QDate() << QDate()
                                    << QStringList{u"A1 6 2026-02-28 20:00:00 5"_s,
                                                   u"A1 7 2026-03-01 23:59:59 1234.00"_s,
                                                   u"B2 4 2026-03-02 21:00:00 10.50"_s};
        QTest::newRow("one register") << u"B2"_s << QDate() << QDate()
                                      << QStringList{u"B2 4 2026-03-02 21:00:00 10.50"_s};
        // With from and to on the same day, the report at 23:59:59 is still taken, so the upper
        // bound covers the whole last day.
        QTest::newRow("one day, to its last second") << QString() << QDate(2026, 3, 1) << QDate(2026, 3, 1)
                                                     << QStringList{u"A1 7 2026-03-01 23:59:59 1234.00"_s};
        QTest::newRow("from a day on") << u"A1"_s << QDate(2026, 3, 1) << QDate()
                                       << QStringList{u"A1 7 2026-03-01 23:59:59 1234.00"_s};
        // A1's reports fall on 28 February and 1 March, both before this range, so the count is
        // zero and nothing is read.
        QTest::newRow("nothing") << u"A1"_s << QDate(2026, 3, 2) << QDate(2026, 3, 9) << QStringList{};
    }
    void rowsOfAPeriod()
    {
        QFETCH(QString, zn);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, zReports);
        const JournalPeriod period(*m_db, {zn, from, to});
        QCOMPARE(period.count(JournalPeriod::ZReports), qint64(zReports.size()));
        QStringList read;
        period.read(JournalPeriod::ZReports, [&read](const QVariantList &values) {
            // The fourth part is the sixth value, whose expected texts 5, 1234.00 and 10.50 are
            // the STax0 values exactly as inserted.
            read << QStringList{values.at(0).toString(), values.at(1).toString(), values.at(2).toString(),
                                values.at(5).toString()}
                        .join(u' ');
            return true;
        });
        QCOMPARE(read, zReports);
    }

    // Values as stored: numbers as numbers, the register's sums as their text,
    // dates as ISO text, NULL as NULL.
    void valuesAsStored()
    {
        const JournalPeriod period(*m_db, {u"A1"_s, QDate(2026, 3, 1), QDate(2026, 3, 1)});
        QList<QVariantList> documents;
        period.read(JournalPeriod::Documents, [&documents](const QVariantList &values) {
            documents << values;
            return true;
        });
        QCOMPARE(documents.size(), 2);
        // zn, z, di_chek, data_ch, type_ch, sum_ch … sum_disc; by document number.
        QCOMPARE(documents.at(0).at(2), QVariant::fromValue<qint64>(11));
        QCOMPARE(documents.at(0).at(3), QVariant(u"2026-03-01 08:00:00"_s));
        // Sums arrive as the inserted text, with the sign and trailing zeros kept.
        QCOMPARE(documents.at(0).at(5), QVariant(u"-3.40"_s));
        QCOMPARE(documents.at(0).at(10), QVariant(u"0.00"_s));
        // Receipt 12's NULL sum_disc stays a null QVariant, not zero or an empty string.
        QCOMPARE(documents.at(1).at(10), QVariant());
        QList<QVariantList> lines;
        period.read(JournalPeriod::Lines, [&lines](const QVariantList &values) {
            lines << values;
            return true;
        });
        QCOMPARE(lines.size(), 1);
        // zn, di_chek, data_pr, code_pr, name_pr, tax_pr, price_pr, qty_pr, sum_pr
        QCOMPARE(lines.first().at(3), QVariant(u"0042"_s));
        QCOMPARE(lines.first().at(4), QVariant(u"Сир 'Р'"_s));
        // Price and quantity were inserted as numeric literals and come back as doubles.
        QCOMPARE(lines.first().at(6), QVariant(12.5));
        QCOMPARE(lines.first().at(7), QVariant(1.6));
        // The reader may stop early.
        int given = 0;
        // The first call returns false because 1 < 1 fails, so read stops after one of the two
        // documents.
        period.read(JournalPeriod::Documents, [&given](const QVariantList &) { return ++given < 1; });
        QCOMPARE(given, 1);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

QTEST_GUILESS_MAIN(TestJournalPeriod)
#include "tst_journalperiod.moc"
