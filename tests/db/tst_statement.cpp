#include "BothEngines.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Statement.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Statements and transactions on both engines: the same statement text, bound
// values and typed results on a database file and on the server.
class TestStatement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();
    void valuesTravelBound();
    void insertedIdAndChangedRows();
    void statementRunsAgainWithNewValues();
    void transactionsAndSavepoints();
    void failureQuotesNoValue();
    void serverTablesCarryTheirTypes();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

void TestStatement::initTestCase_data()
{
    BothEngines::addEngines();
}

void TestStatement::init()
{
    m_db = std::make_unique<Database>();
    BothEngines::openEmpty(*m_db, m_dir);
}

void TestStatement::cleanup()
{
    m_db.reset();
}

void TestStatement::valuesTravelBound()
{
    const QString hostile = u"Кава 'O''Neil'); DROP TABLE tb_zn; --"_s;
    m_db->exec(u"INSERT INTO tb_pr (zn, di_chek, data_pr, name_pr, qty_pr, tax_pr) VALUES"
               " (:zn, :di, :time, :name, :qty, :tax)"_s,
               {{u"zn"_s, u"SN1"_s},
                {u"di"_s, qint64(9007199254740993)},
                {u"time"_s, QDateTime(QDate(2024, 3, 1), QTime(10, 15, 7))},
                {u"name"_s, hostile},
                {u"qty"_s, -1.25}});
    Statement query(*m_db, u"SELECT zn, di_chek, data_pr, name_pr, qty_pr, tax_pr FROM tb_pr WHERE zn=?1"_s);
    query.bindAt(1, u"SN1"_s);
    QVERIFY(query.step());
    QCOMPARE(query.value(0), QVariant(u"SN1"_s));
    QCOMPARE(query.value(1), QVariant(qint64(9007199254740993)));
    QCOMPARE(query.integer(1), qint64(9007199254740993));
    // A date-time reads back as the ISO text the grids parse.
    QCOMPARE(query.value(2), QVariant(u"2024-03-01 10:15:07"_s));
    QCOMPARE(query.text(3), hostile);
    QCOMPARE(query.value(4), QVariant(-1.25));
    QVERIFY(query.value(5).isNull()); // missing from the values: NULL
    QVERIFY(query.text(5).isNull());
    QVERIFY(!query.step());
}

void TestStatement::insertedIdAndChangedRows()
{
    Statement insert(*m_db, u"INSERT INTO tb_type (type) VALUES (?1) RETURNING id_type"_s);
    insert.bindAt(1, u"first"_s);
    QVERIFY(insert.step());
    const qint64 first = insert.integer(0);
    insert.reset();
    insert.bindAt(1, u"second"_s);
    QVERIFY(insert.step());
    QCOMPARE(insert.integer(0), first + 1);

    Statement update(*m_db, u"UPDATE tb_type SET type = type || '!' WHERE id_type >= :id"_s);
    update.bind({{u"id"_s, first}});
    update.run();
    QCOMPARE(update.changes(), 2);
    update.bind({{u"id"_s, first + 1}});
    update.run();
    QCOMPARE(update.changes(), 1);
}

void TestStatement::statementRunsAgainWithNewValues()
{
    // The server prepares a statement at its second run: each run keeps its own values.
    Statement insert(*m_db, u"INSERT INTO tb_z (zn, z, STax0) VALUES (?1, ?2, ?3) ON CONFLICT DO NOTHING"_s);
    QSet<qint64> stored;
    for (qint64 z : {1, 2, 3, 2}) {
        insert.bindAt(1, u"SN"_s);
        insert.bindAt(2, z);
        insert.bindAt(3, u"12.50"_s);
        insert.run();
        QCOMPARE(insert.changes(), stored.contains(z) ? 0 : 1);
        stored.insert(z);
        insert.reset();
    }
    Statement count(*m_db, u"SELECT COUNT(*), MAX(z), MIN(STax0) FROM tb_z WHERE zn=?1"_s);
    count.bindAt(1, u"SN"_s);
    QVERIFY(count.step());
    QCOMPARE(count.integer(0), 3);
    QCOMPARE(count.integer(1), 3);
    // An amount keeps the digits it was given.
    QCOMPARE(count.text(2), u"12.50"_s);
}

void TestStatement::transactionsAndSavepoints()
{
    auto types = [this] {
        Statement all(*m_db, u"SELECT type FROM tb_type ORDER BY id_type"_s);
        QStringList names;
        while (all.step())
            names.append(all.text(0));
        return names;
    };
    {
        Transaction outer(*m_db);
        QVERIFY(m_db->inTransaction());
        m_db->exec(u"INSERT INTO tb_type (type) VALUES ('kept')"_s);
        {
            Transaction inner(*m_db);
            m_db->exec(u"INSERT INTO tb_type (type) VALUES ('undone')"_s);
        }
        outer.commit();
    }
    QVERIFY(!m_db->inTransaction());
    QCOMPARE(types(), QStringList{u"kept"_s});
    {
        Transaction undone(*m_db);
        m_db->exec(u"INSERT INTO tb_type (type) VALUES ('gone')"_s);
    }
    QCOMPARE(types(), QStringList{u"kept"_s});
}

void TestStatement::failureQuotesNoValue()
{
    m_db->exec(u"INSERT INTO tb_z (zn, z) VALUES ('SN', 1)"_s);
    {
        Transaction transaction(*m_db);
        try {
            m_db->exec(u"INSERT INTO tb_z (zn, z) VALUES (:zn, :z)"_s, {{u"zn"_s, u"SN"_s}, {u"z"_s, 1}});
            QFAIL("stored twice");
        } catch (const DbError &error) {
            QVERIFY2(error.text().startsWith(u"Ошибка базы данных: "_s), qPrintable(error.text()));
            QVERIFY2(!error.text().contains(u"SN"_s), qPrintable(error.text()));
        }
    }
    // The connection goes on after the failure and its rollback.
    Statement count(*m_db, u"SELECT COUNT(*) FROM tb_z"_s);
    QVERIFY(count.step());
    QCOMPARE(count.integer(0), 1);
}

void TestStatement::serverTablesCarryTheirTypes()
{
    if (!BothEngines::onServer())
        QSKIP("the file's columns keep SQLite's types");
    Statement types(*m_db, u"SELECT table_name, column_name, data_type FROM information_schema.columns"
                           " WHERE table_schema = current_schema() AND column_name IN ('data_ch', 'sum_ch', 'z',"
                           " 'qty_pr', 'version') ORDER BY table_name, column_name"_s);
    QStringList found;
    while (types.step())
        found.append(types.text(0) + u'.' + types.text(1) + u' ' + types.text(2));
    QCOMPARE(found, (QStringList{u"schema_version.version integer"_s, u"tb_ch.data_ch timestamp without time zone"_s,
                                 u"tb_ch.sum_ch numeric"_s, u"tb_ch.z bigint"_s, u"tb_pr.qty_pr double precision"_s,
                                 u"tb_z.z bigint"_s}));
}

QTEST_GUILESS_MAIN(TestStatement)
#include "tst_statement.moc"
