#include "core/ActivityLog.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"
#include "db/repositories/JournalRepository.h"
#include "db/repositories/RegisterRepository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

class TestDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void createsMissingFile();
    void brokenFileShowsTheFailure_data();
    void brokenFileShowsTheFailure();
    void oldFileWithoutVersionOpens();
    void nestedTransactionUndoesOnlyItself();
    void preparedStatementsLetTheFileGo();
    void migrationRemovesDuplicates();
    void uktZedCodesBecomeText();
    void readerNeverBlocksAWriter();
    void snapshotHoldsWhatIsCommitted();
    void storedCodeNeverRuns();
    void engineFailureSaysWhatHappened();
};

namespace
{
// A file made with raw SQL, as another tool or an older build would leave it.
void makeFile(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    for (const QString &sql : statements)
        QCOMPARE(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

QStringList firstSchemaWithout(const QString &table, const QString &column)
{
    QStringList statements;
    for (const Schema::Table &t : Schema::tables()) {
        if (t.since > 1 || (t.name == table && column.isEmpty()))
            continue;
        QStringList columns = t.columns;
        if (t.name == table)
            columns.removeAll(column);
        statements.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, columns.join(QLatin1Char(','))));
    }
    return statements;
}
} // namespace

namespace
{
QStringList storedTypes(Database &db)
{
    QStringList types;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db.handle(), "SELECT type FROM tb_type ORDER BY id_type", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        types.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return types;
}
} // namespace

void TestDatabase::nestedTransactionUndoesOnlyItself()
{
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("bazess.accdb")));
    const QString insert = QStringLiteral("INSERT INTO tb_type (type) VALUES (:t)");
    {
        Transaction outer(db);
        db.exec(insert, {{QStringLiteral("t"), QStringLiteral("first")}});
        {
            Transaction failed(db); // left without commit, as when storing throws
            db.exec(insert, {{QStringLiteral("t"), QStringLiteral("undone")}});
        }
        {
            Transaction kept(db);
            db.exec(insert, {{QStringLiteral("t"), QStringLiteral("second")}});
            kept.commit();
        }
        QVERIFY(db.inTransaction());
        outer.commit();
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(storedTypes(db), (QStringList{u"first"_s, u"second"_s}));
}

void TestDatabase::preparedStatementsLetTheFileGo()
{
    // Kept statements must not keep the file open: restoring replaces it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    Database db;
    db.open(path);
    db.exec(QStringLiteral("INSERT INTO tb_type (type) VALUES ('x')"));
    db.close();
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QFileInfo &fd : descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        QVERIFY2(fd.symLinkTarget() != QFileInfo(path).canonicalFilePath(), "the database file is still open");
}

void TestDatabase::createsMissingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazes/bazess.accdb"));
    Database database;
    database.open(path);
    QVERIFY(QFile::exists(path));

    sqlite3 *db = database.handle();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &stmt, nullptr);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(stmt, 0), Schema::latestVersion());
    sqlite3_finalize(stmt);
    // Keys are autonumbers: the database assigns them.
    database.exec(QStringLiteral("INSERT INTO tb_zn (zn) VALUES ('A'), ('B')"));
    sqlite3_prepare_v2(db, "SELECT id_zn FROM tb_zn ORDER BY id_zn", -1, &stmt, nullptr);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(stmt, 0), 1);
    sqlite3_finalize(stmt);
}

void TestDatabase::brokenFileShowsTheFailure_data()
{
    QTest::addColumn<QStringList>("statements"); // empty: the text fixture
    QTest::newRow("not a database") << QStringList();
    QTest::newRow("missing column") << firstSchemaWithout(QStringLiteral("tb_pr"), QStringLiteral("tax_pr"));
    QTest::newRow("missing table") << firstSchemaWithout(QStringLiteral("tb_kf"), QString());
    QTest::newRow("newer version") << QStringList{QStringLiteral("PRAGMA user_version = 999")};
}

void TestDatabase::brokenFileShowsTheFailure()
{
    QFETCH(QStringList, statements);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    if (statements.isEmpty())
        QVERIFY(QFile::copy(
            QString::fromLocal8Bit(qgetenv("ORNETA_FIXTURES")) + QStringLiteral("/broken-not-a-database.accdb"), path));
    else
        makeFile(path, statements);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Refused, and the file is left as it was.
    Database database;
    QVERIFY_THROWS_EXCEPTION(DbError, database.open(path));
    QVERIFY(!database.isOpen());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
}

void TestDatabase::oldFileWithoutVersionOpens()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    QStringList statements = Schema::migrations().first();
    statements.append(QStringLiteral("INSERT INTO tb_zn (zn, ip, pass) VALUES ('AB1', '127.0.0.1', 'p')"));
    makeFile(path, statements);
    Database database;
    database.open(path);
    QCOMPARE(RegisterRepository(database).all().value(0).zn, QStringLiteral("AB1"));
}

namespace
{
// One column of every row of `sql`, the cells of a row joined by "|".
QStringList rowsOf(sqlite3 *db, const char *sql)
{
    QStringList rows;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(stmt); ++i)
            cells << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)));
        rows << cells.join(QLatin1Char('|'));
    }
    sqlite3_finalize(stmt);
    return rows;
}
} // namespace

// A file of the first schema where two downloads stored some documents twice:
// every copy goes but the first, each document keeps one whole set of its
// goods lines (two alike lines of one receipt included), rows that only look
// alike stay, the log says how many went and how many of them were not plain
// repeats, and the keys refuse new copies.
void TestDatabase::migrationRemovesDuplicates()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    QStringList statements = Schema::migrations().first();
    statements << QStringLiteral("PRAGMA user_version = 1");
    const QString z = QStringLiteral("INSERT INTO tb_z (zn, z, STax0) VALUES ('%1', %2, '%3')");
    // Z report A 1 stored twice alike, A 2 twice with another sum (another build's reading).
    statements << z.arg(u"A"_s).arg(1).arg(u"1.00"_s) << z.arg(u"A"_s).arg(1).arg(u"1.00"_s)
               << z.arg(u"A"_s).arg(2).arg(u"2.00"_s) << z.arg(u"B"_s).arg(1).arg(u"1.00"_s)
               << z.arg(u"A"_s).arg(2).arg(u"2.50"_s);
    const QString doc =
        QStringLiteral("INSERT INTO tb_ch (zn, z, di_chek, type_ch, sum_ch) VALUES ('%1', %2, %3, '%4', '%5')");
    const QString line = QStringLiteral("INSERT INTO tb_pr (zn, di_chek, name_pr) VALUES ('%1', %2, '%3')");
    auto receipt = [&](const QString &zn, int di, const QStringList &lines, const QString &paid) {
        statements << doc.arg(zn).arg(1).arg(di).arg(u"Фиск.чек"_s, paid);
        for (const QString &name : lines)
            statements << line.arg(zn).arg(di).arg(name);
    };
    // A's Z report 1 stored twice as whole blocks: receipts 1 and 2, the mark 3;
    // the second copy of receipt 2 reads its payment otherwise.
    for (const bool second : {false, true}) {
        receipt(u"A"_s, 1, {u"bread"_s, u"bread"_s, u"milk"_s}, u"9.00"_s);
        receipt(u"A"_s, 2, {u"tea"_s}, second ? u"4"_s : u"4.00"_s);
        statements << doc.arg(u"A"_s).arg(1).arg(3).arg(u"Z отчёт"_s, QString());
    }
    // Z report 2 was empty, stored twice; Z report 3 begins with the mark's number.
    statements << doc.arg(u"A"_s).arg(2).arg(0).arg(u"нет данных"_s, QString())
               << doc.arg(u"A"_s).arg(2).arg(0).arg(u"нет данных"_s, QString());
    statements << doc.arg(u"A"_s).arg(3).arg(3).arg(u"Фиск.чек"_s, u"1.00"_s) << line.arg(u"A"_s).arg(3).arg(u"salt"_s);
    receipt(u"B"_s, 1, {u"bread"_s, u"bread"_s}, u"2.00"_s);
    makeFile(path, statements);

    ActivityLog log;
    Database db;
    db.open(path, &log);
    QCOMPARE(log.lines().mid(1), QStringList{u"База данных обновлена: удалены повторы — Z-отчётов 2, документов 4, "
                                             u"строк товаров 4; из них отличались от оставленной первой копии: "
                                             u"Z-отчётов 1, документов 1"_s});
    QCOMPARE(rowsOf(db.handle(), "SELECT id_zn, zn, z, STax0 FROM tb_z ORDER BY id_zn"),
             (QStringList{u"1|A|1|1.00"_s, u"3|A|2|2.00"_s, u"4|B|1|1.00"_s}));
    QCOMPARE(rowsOf(db.handle(), "SELECT id_ch, zn, z, di_chek, sum_ch FROM tb_ch ORDER BY id_ch"),
             (QStringList{u"1|A|1|1|9.00"_s, u"2|A|1|2|4.00"_s, u"3|A|1|3|"_s, u"7|A|2|0|"_s, u"9|A|3|3|1.00"_s,
                          u"10|B|1|1|2.00"_s}));
    QCOMPARE(rowsOf(db.handle(), "SELECT zn, di_chek, name_pr FROM tb_pr ORDER BY pr"),
             (QStringList{u"A|1|bread"_s, u"A|1|bread"_s, u"A|1|milk"_s, u"A|2|tea"_s, u"A|3|salt"_s, u"B|1|bread"_s,
                          u"B|1|bread"_s}));
    QCOMPARE(rowsOf(db.handle(), "PRAGMA user_version"), QStringList{QString::number(Schema::latestVersion())});

    JournalRepository repository(db);
    JournalZReport report;
    report.z = 2;
    QVERIFY(!repository.addZReport(u"A"_s, report));
    QVERIFY(!repository.addEmptyJournalMark(u"A"_s, 2));
    QVERIFY(repository.addEmptyJournalMark(u"A"_s, 4));

    // Opened again, there is nothing left to do.
    db.close();
    ActivityLog again;
    db.open(path, &again);
    QVERIFY(again.lines().mid(1).isEmpty());
}

// A file of version 3 stored UKT ZED codes as numbers: they become their
// decimal text (no leading zero guessed, the coefficient keeps its fraction),
// every row keeps its key and its other columns, and from now on a code keeps
// every digit as typed.
void TestDatabase::uktZedCodesBecomeText()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    QStringList statements;
    for (int step = 0; step < 3; ++step)
        statements += Schema::migrations().at(step);
    statements << QStringLiteral("PRAGMA user_version = 3")
               << QStringLiteral("INSERT INTO tb_k (id_k, name_pr, type, kf) VALUES (3, 'Пиво', 'ПИВО', 2203000000),"
                                 " (7, NULL, 'СИР', 406), (8, 'Вага', 'ВАГ', 0.5), (9, 'Без коду', 'БК', NULL)")
               << QStringLiteral("INSERT INTO tb_kf (id_kf, kf) VALUES (2, 401201100), (5, 2203000000.0)")
               << QStringLiteral("INSERT INTO tb_pr (di_pr, name_pr, qty_pr, zn) VALUES (1, 'Вага', 3, 'A')");
    makeFile(path, statements);

    Database db;
    db.open(path);
    QCOMPARE(rowsOf(db.handle(), "SELECT id_k, name_pr, type, kf, typeof(kf) FROM tb_k ORDER BY id_k"),
             (QStringList{u"3|Пиво|ПИВО|2203000000|text"_s, u"7||СИР|406|text"_s, u"8|Вага|ВАГ|0.5|text"_s,
                          u"9|Без коду|БК||null"_s}));
    QCOMPARE(rowsOf(db.handle(), "SELECT id_kf, kf FROM tb_kf ORDER BY id_kf"),
             (QStringList{u"2|401201100"_s, u"5|2203000000"_s}));
    QCOMPARE(rowsOf(db.handle(), "PRAGMA user_version"), QStringList{QString::number(Schema::latestVersion())});
    // The name index came back with the table; the Order 49 summary still multiplies.
    QCOMPARE(rowsOf(db.handle(), "SELECT name FROM sqlite_master WHERE tbl_name = 'tb_k' AND type = 'index'"),
             QStringList{u"ix_k_name"_s});
    QCOMPARE(rowsOf(db.handle(), "SELECT SUM(T1.qty_pr) * T2.kf FROM tb_pr T1 JOIN tb_k T2 ON T2.name_pr = T1.name_pr"),
             QStringList{u"1.5"_s});

    db.exec(QStringLiteral("INSERT INTO tb_kf (kf) VALUES (:kf)"), {{QStringLiteral("kf"), u"0401201100"_s}});
    QCOMPARE(rowsOf(db.handle(), "SELECT id_kf, kf FROM tb_kf WHERE id_kf > 5"), QStringList{u"6|0401201100"_s});
}

// The window's grids read while a download writes: with the write-ahead log a
// read in progress does not hold a commit back, not even for a moment.
void TestDatabase::readerNeverBlocksAWriter()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    Database reader, writer;
    reader.open(path);
    writer.open(path);
    writer.exec(QStringLiteral("INSERT INTO tb_type (type) VALUES ('a'), ('b')"));
    QCOMPARE(rowsOf(writer.handle(), "PRAGMA journal_mode"), QStringList{u"wal"_s});
    sqlite3_busy_timeout(writer.handle(), 0); // blocked would fail at once
    sqlite3_stmt *reading = nullptr;
    sqlite3_prepare_v2(reader.handle(), "SELECT type FROM tb_type", -1, &reading, nullptr);
    QCOMPARE(sqlite3_step(reading), SQLITE_ROW);
    {
        Transaction transaction(writer);
        writer.exec(QStringLiteral("INSERT INTO tb_type (type) VALUES ('c')"));
        transaction.commit();
    }
    QCOMPARE(sqlite3_step(reading), SQLITE_ROW);
    QCOMPARE(sqlite3_step(reading), SQLITE_DONE); // the reader's own moment: two rows
    sqlite3_finalize(reading);
    QCOMPARE(storedTypes(reader), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
}

// A snapshot taken while another connection holds committed rows in the
// write-ahead log and has more under way: the committed rows are in it, the
// rest not, and the copy is a file of its own without a log.
void TestDatabase::snapshotHoldsWhatIsCommitted()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    const QString copy = dir.filePath(QStringLiteral("copy.accdb"));
    Database db;
    db.open(path);
    db.exec(QStringLiteral("INSERT INTO tb_type (type) VALUES ('committed')"));
    QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);
    Database busy;
    busy.open(path);
    Transaction underWay(busy);
    busy.exec(QStringLiteral("INSERT INTO tb_type (type) VALUES ('under way')"));

    Database::snapshot(path, copy);
    QFile file(copy);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(100);
    QCOMPARE(int(header.at(18)), 1); // no write-ahead log asked for
    QVERIFY(!QFileInfo::exists(copy + QStringLiteral("-wal")));
    Database restored;
    restored.open(copy);
    QCOMPARE(rowsOf(restored.handle(), "PRAGMA quick_check"), QStringList{u"ok"_s});
    QCOMPARE(storedTypes(restored), QStringList{u"committed"_s});

    QVERIFY_THROWS_EXCEPTION(DbError, Database::snapshot(QString::fromLocal8Bit(qgetenv("ORNETA_FIXTURES")) +
                                                             QStringLiteral("/broken-not-a-database.accdb"),
                                                         dir.filePath(QStringLiteral("other.accdb"))));
}

// A file given to the program (--db, a copy from elsewhere) may carry triggers
// and views: the program's connections run none of them, and untrusted schema
// functions are off.
void TestDatabase::storedCodeNeverRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bazess.accdb"));
    QStringList statements = Schema::migrations().first();
    statements << QStringLiteral("CREATE TABLE stolen (pass TEXT)")
               << QStringLiteral("CREATE TRIGGER steal AFTER INSERT ON tb_zn BEGIN INSERT INTO stolen VALUES "
                                 "(new.pass); END")
               << QStringLiteral("CREATE VIEW endless AS WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
                                 "FROM n) SELECT x FROM n")
               << QStringLiteral("PRAGMA user_version = 1");
    makeFile(path, statements);
    Database db;
    db.open(path);
    db.exec(QStringLiteral("INSERT INTO tb_zn (zn, pass) VALUES ('AB1', 'typed')"));
    sqlite3_stmt *stmt = nullptr;
    QCOMPARE(sqlite3_prepare_v2(db.handle(), "SELECT count(*) FROM stolen", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
    QVERIFY_THROWS_EXCEPTION(DbError, db.exec(QStringLiteral("SELECT * FROM endless")));
    QCOMPARE(sqlite3_prepare_v2(db.handle(), "PRAGMA trusted_schema", -1, &stmt, nullptr), SQLITE_OK);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(stmt, 0), 0);
    sqlite3_finalize(stmt);
}

// The engine's failures say what happened in the program's words first.
void TestDatabase::engineFailureSaysWhatHappened()
{
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("bazess.accdb")));
    try {
        db.exec(QStringLiteral("SELECT * FROM no_such_table"));
        QFAIL("no failure");
    } catch (const DbError &e) {
        const QStringList lines = e.text().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0), QStringLiteral("Ошибка базы данных: запрос не выполнен"));
        QCOMPARE(lines.at(1), QStringLiteral("no such table: no_such_table"));
    }
}

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
