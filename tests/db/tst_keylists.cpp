#include "BothEngines.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/KeyLists.h"
#include "db/Statement.h"
#include "db/repositories/SalesQuery.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The sales list's keys as the grid reads them, kept between calls: the same
// as the database's own order and sort, and never a list the database no
// longer holds; on a file and on a server alike.
class TestKeyLists : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Database m_db;

    static RowQuery sales(const QString &sortField = {}, bool descending = false)
    {
        SalesQuery query;
        if (!sortField.isEmpty())
            query.sortBy(sortField, descending);
        return query.rows(u"AB1"_s);
    }
    // The keys as the database orders them itself, as a report reads them.
    std::vector<qint64> databaseOrder(const RowQuery &query)
    {
        std::vector<qint64> keys;
        Statement statement(m_db, query.statement().replace(u"select *"_s, u"select pr"_s));
        statement.bind(query.values);
        while (statement.step())
            keys.push_back(statement.value(0).toLongLong());
        return keys;
    }
    void addLine(Database &db, int pr, int receipt, const QString &name, const QVariant &sum)
    {
        db.exec(u"INSERT INTO tb_pr (pr, di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, "
                "tax_pr, zn) VALUES (:pr, 1, :receipt, '2026-12-01 10:00:00', '1', :name, 1, 1, :sum, 'А', 'AB1')"_s,
                {{u"pr"_s, pr}, {u"receipt"_s, receipt}, {u"name"_s, name}, {u"sum"_s, sum}});
    }

private Q_SLOTS:
    void initTestCase_data() { BothEngines::addEngines(); }
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        BothEngines::openEmpty(m_db, *m_dir);
        // Names and sums repeat across receipts; one sum is missing, one is
        // negative and, in a file, one is stored as text (a server's column
        // holds numbers only).
        const QStringList names{u"Хліб"_s, u"молоко"_s, u"Molko"_s, u"Хліб"_s, u"сир"_s, u"Молоко"_s};
        for (int i = 0; i < 24; ++i) {
            const QVariant sum = i == 5   ? QVariant()
                                 : i == 7 ? (BothEngines::onServer() ? QVariant(7.5) : QVariant(u"7,5"_s))
                                 : i == 9 ? QVariant(-2.5)
                                          : QVariant(double((i * 13) % 6));
            addLine(m_db, 100 - i, (i * 7) % 5, names[i % names.size()], sum);
        }
    }
    void cleanup() { m_db.close(); }

    void sortsAsTheDatabase_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::newRow("stored order") << QString() << false;
        for (const QString &field : {u"name_pr"_s, u"sum_pr"_s, u"di_chek"_s}) {
            QTest::addRow("%s ASC", qPrintable(field)) << field << false;
            QTest::addRow("%s DESC", qPrintable(field)) << field << true;
        }
    }
    void sortsAsTheDatabase()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        const RowQuery query = sales(field, descending);
        const std::vector<qint64> expected = databaseOrder(query);
        QCOMPARE(expected.size(), size_t(24));
        QCOMPARE(KeyLists::read(m_db, query), expected);
        KeyLists lists;
        QCOMPARE(lists.keys(m_db, query), expected);
        // Kept: the other direction of a sort is sorted from what was read.
        if (!field.isEmpty())
            QCOMPARE(lists.keys(m_db, sales(field, !descending)), databaseOrder(sales(field, !descending)));
        QCOMPARE(lists.keys(m_db, query), expected);
    }

    // The name filter over names that repeat: each line answered as its own
    // name, also when the part looked for differs from line to line.
    void nameFilterOverRepeatedNames_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<int>("lines");
        QTest::newRow("bound part, any case")
            << u"contains_text(name_pr, :part)"_s << QVariantMap{{u"part"_s, u"МОЛ"_s}} << 8;
        QTest::newRow("another bound part")
            << u"contains_text(name_pr, :part)"_s << QVariantMap{{u"part"_s, u"ліб"_s}} << 8;
        QTest::newRow("part from the line")
            << u"contains_text(name_pr, substr(name_pr, 2, 2))"_s << QVariantMap{} << 24;
        QTest::newRow("part of another line")
            << u"contains_text(name_pr, substr(:names, CAST(pr % 3 AS integer) + 1, 1))"_s
            << QVariantMap{{u"names"_s, u"Хсм"_s}} << 4;
    }
    void nameFilterOverRepeatedNames()
    {
        QFETCH(QString, condition);
        QFETCH(QVariantMap, values);
        QFETCH(int, lines);
        Statement count(m_db, u"select count(*) from tb_pr where "_s + condition);
        count.bind(values);
        QVERIFY(count.step());
        QCOMPARE(count.value(0).toInt(), lines);
    }

    // A write through the connection or through another one, even another
    // process's, makes the lists read again.
    void changedDatabaseIsReadAgain_data()
    {
        QTest::addColumn<bool>("otherConnection");
        QTest::addColumn<QString>("field");
        QTest::newRow("this connection, stored order") << false << QString();
        QTest::newRow("another connection, stored order") << true << QString();
        QTest::newRow("this connection, sorted") << false << u"name_pr"_s;
        QTest::newRow("another connection, sorted") << true << u"name_pr"_s;
    }
    void changedDatabaseIsReadAgain()
    {
        QFETCH(bool, otherConnection);
        QFETCH(QString, field);
        KeyLists lists;
        QCOMPARE(lists.keys(m_db, sales(field)).size(), size_t(24));
        if (otherConnection) {
            Database other;
            m_db.location().open(other);
            addLine(other, 500, 0, u"Аґрус"_s, 1.0);
        } else {
            addLine(m_db, 500, 0, u"Аґрус"_s, 1.0);
        }
        const std::vector<qint64> keys = lists.keys(m_db, sales(field));
        QCOMPARE(keys, databaseOrder(sales(field)));
        QCOMPARE(keys.size(), size_t(25));
    }
};

QTEST_GUILESS_MAIN(TestKeyLists)
#include "tst_keylists.moc"
