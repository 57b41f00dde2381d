#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Schema.h"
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
        if (t.name == table && column.isEmpty())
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

QTEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
