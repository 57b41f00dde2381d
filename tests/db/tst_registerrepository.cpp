#include "BothEngines.h"
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/QueryRows.h"
#include "db/repositories/RegisterList.h"
#include "db/repositories/RegisterRepository.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The register list as values, on a real database file and on the server,
// checked on the file against what the list's grid reads from it.
class TestRegisterRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase_data();
    void init();
    void cleanup();
    void rowsAreWhatTheGridShows();
    void findTakesTheFirstRowOfASerial();
    void listRefusals_data();
    void listRefusals();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_db;
};

void TestRegisterRepository::initTestCase_data()
{
    BothEngines::addEngines();
}

void TestRegisterRepository::init()
{
    m_db = std::make_unique<Database>();
    BothEngines::openEmpty(*m_db, m_dir);
}

void TestRegisterRepository::cleanup()
{
    m_db.reset();
}

void TestRegisterRepository::rowsAreWhatTheGridShows()
{
    RegisterRepository registers(*m_db);
    const qint64 first = registers.add({0, u"AB1"_s, u"10.0.0.1"_s, u"11"_s, QString()});
    registers.add({0, u"CD2"_s, u"10.0.0.2"_s, QString(), QString()});
    RegisterRow row = *registers.find(u"AB1"_s);
    QCOMPARE(row.id, first);
    row.inf = QStringLiteral("ТОВ «Ромашка»\r\nм. Київ");
    registers.save(row);
    const QList<RegisterRow> rows = registers.all();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].id, first);
    QCOMPARE(rows[0].inf, row.inf);
    QCOMPARE(rows[1].id, first + 1);
    QCOMPARE(rows[1].zn, u"CD2"_s);
    QVERIFY(rows[1].pass.isNull()); // stored as NULL, not as an empty text
    QVERIFY(rows[1].inf.isNull());

    // The grid's reader works on the file alone so far.
    if (!BothEngines::onServer()) {
        RowQuery table;
        table.sql = u"select * from tb_zn"_s;
        const QueryRows zn = QueryRows::read(*m_db, table);
        QCOMPARE(zn.rowCount(), 2);
        QCOMPARE(zn.text(0, u"zn"_s), QStringLiteral("AB1"));
        QCOMPARE(zn.text(0, u"ip"_s), QStringLiteral("10.0.0.1"));
        QCOMPARE(zn.text(0, u"pass"_s), QStringLiteral("11"));
        QCOMPARE(zn.text(0, u"inf"_s), row.inf);
        QCOMPARE(zn.text(1, u"zn"_s), QStringLiteral("CD2"));
        QVERIFY(zn.value(1, u"pass"_s).isNull());
    }

    registers.remove(first);
    const QList<RegisterRow> left = registers.all();
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().zn, QStringLiteral("CD2"));
    QCOMPARE(left.first().ip, QStringLiteral("10.0.0.2"));
}

void TestRegisterRepository::findTakesTheFirstRowOfASerial()
{
    m_db->exec(QStringLiteral("INSERT INTO tb_zn (zn, ip) VALUES ('SN', 'first'), ('SN', 'second'), (NULL, 'none')"));
    RegisterRepository registers(*m_db);
    QCOMPARE(registers.find(u"SN"_s)->ip, QStringLiteral("first"));
    // A row without a serial is the one an empty serial finds, as in the grid.
    QCOMPARE(registers.find(QString())->ip, QStringLiteral("none"));
    QVERIFY(!registers.find(u"sn"_s));
    QVERIFY(!registers.find(u"SN' OR '1'='1"_s));
}

void TestRegisterRepository::listRefusals_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("zn");
    QTest::addColumn<QString>("message");
    QTest::newRow("add without serial") << "add" << "  " << "Не указан заводской номер РРО";
    QTest::newRow("add a listed one") << "add" << "AB1" << "РРО AB1 уже есть в списке";
    QTest::newRow("remove an unlisted one") << "remove" << "XY9" << "РРО XY9 нет в списке";
    QTest::newRow("pick an unlisted one") << "listed" << "XY9" << "РРО XY9 нет в списке";
}

void TestRegisterRepository::listRefusals()
{
    QFETCH(QString, command);
    QFETCH(QString, zn);
    QFETCH(QString, message);
    RegisterRepository registers(*m_db);
    RecordingPrompts prompts;
    ActivityLog log;
    CommandContext context{log, prompts};
    QVERIFY(RegisterList::add(registers, context, u"AB1"_s, u"10.0.0.1"_s, u"1"_s));
    QVERIFY(prompts.messages().isEmpty());

    const bool done = command == u"add"_s      ? RegisterList::add(registers, context, zn, u"10.0.0.9"_s, u"9"_s)
                      : command == u"remove"_s ? RegisterList::remove(registers, context, zn)
                                               : bool(RegisterList::listed(registers, context, zn));
    QVERIFY(!done);
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().first().caption, QStringLiteral("Ошибка"));
    QCOMPARE(prompts.messages().first().text, message);
    QCOMPARE(registers.all().size(), 1);
}

QTEST_GUILESS_MAIN(TestRegisterRepository)
#include "tst_registerrepository.moc"
