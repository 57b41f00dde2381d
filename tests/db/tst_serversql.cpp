#include "db/ServerSql.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Statements written for the database file, as the server takes them.
class TestServerSql : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parametersBecomeNumbered_data();
    void parametersBecomeNumbered();
};

void TestServerSql::parametersBecomeNumbered_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("names") << u"SELECT * FROM t WHERE a=:zn AND b>:from AND c=:ZN"_s
                           << u"SELECT * FROM t WHERE a=$1 AND b>$2 AND c=$1"_s << QStringList{u"zn"_s, u"from"_s};
    QTest::newRow("numbers") << u"UPDATE t SET a=?2, b=?1 WHERE id=?3"_s << u"UPDATE t SET a=$2, b=$1 WHERE id=$3"_s
                             << QStringList{QString(), QString(), QString()};
    QTest::newRow("bare") << u"VALUES (?, ?)"_s << u"VALUES ($1, $2)"_s << QStringList{QString(), QString()};
    QTest::newRow("quoted texts stay") << u"SELECT ':zn', \"a?1\", x::text FROM t WHERE y = :y -- :z ?9\n"_s
                                       << u"SELECT ':zn', \"a?1\", x::text FROM t WHERE y = $1 -- :z ?9\n"_s
                                       << QStringList{u"y"_s};
    QTest::newRow("doubled quote") << u"SELECT 'it''s :no' || :yes"_s << u"SELECT 'it''s :no' || $1"_s
                                   << QStringList{u"yes"_s};
}

void TestServerSql::parametersBecomeNumbered()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const ServerSql converted = ServerSql::from(sql);
    QCOMPARE(QString::fromUtf8(converted.text), expected);
    QCOMPARE(converted.names, names);
}

QTEST_GUILESS_MAIN(TestServerSql)
#include "tst_serversql.moc"
