// Opens the sales list over 1,000,000 goods lines of one register as the sales
// grid does (the keys of every line in order, then the first page of rows) and
// reads every line as a sales report does, against a bare sqlite3 loop that
// steps the same statement and reads every column. Prints the times, their
// ratios and the peak memory of the process, then the times of the sales tab's
// name filter and title-click sorts (each a new list: keys and first page).
#include "BenchSupport.h"
#include "db/Database.h"
#include "db/KeyLists.h"
#include "db/QueryRows.h"
#include "db/repositories/SalesQuery.h"
#include "reports/SalesFilter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace
{
int Lines = 1000000; // or the first argument
const char *Statement = "select * from tb_pr WHERE zn=:zn and di_pr IS NOT NULL";

// A busy register's journal: receipts of a few lines each, names from a catalogue.
void fill(Database &db)
{
    // The goods-name index takes keys in random order: with SQLite's small
    // default cache the fill would thrash the disk for an hour.
    db.exec(QStringLiteral("PRAGMA cache_size = -524288"));
    Transaction transaction(db);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db.handle(),
                       "INSERT INTO tb_pr (di_pr, di_chek, data_pr, code_pr, name_pr, qty_pr, price_pr, sum_pr, "
                       "tax_pr, zn) VALUES (?,?,?,?,?,?,?,?,?,?)",
                       -1, &stmt, nullptr);
    for (int i = 0; i < Lines; ++i) {
        const int code = 1 + (i * 7919) % 5000;
        const int receipt = i / 4;
        const QByteArray time = QStringLiteral("2026-%1-%2 %3:%4:00")
                                    .arg(1 + receipt / 25000 % 12, 2, 10, QLatin1Char('0'))
                                    .arg(1 + receipt / 1000 % 28, 2, 10, QLatin1Char('0'))
                                    .arg(8 + receipt / 60 % 12, 2, 10, QLatin1Char('0'))
                                    .arg(receipt % 60, 2, 10, QLatin1Char('0'))
                                    .toUtf8();
        const QByteArray name = QStringLiteral("Товар номер %1 упаковка 0,5 кг").arg(code).toUtf8();
        const QByteArray codeText = QByteArray::number(code);
        sqlite3_bind_double(stmt, 1, code);
        sqlite3_bind_int(stmt, 2, receipt);
        sqlite3_bind_text(stmt, 3, time.constData(), int(time.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 4, codeText.constData(), int(codeText.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 5, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(stmt, 6, 1 + i % 3);
        sqlite3_bind_double(stmt, 7, 10.5 + code % 100);
        sqlite3_bind_double(stmt, 8, (1 + i % 3) * (10.5 + code % 100));
        sqlite3_bind_text(stmt, 9, "А", -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 10, "AB1", -1, SQLITE_STATIC);
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    transaction.commit();
    db.exec(QStringLiteral("PRAGMA cache_size = -2000")); // back to the default
    db.exec(QStringLiteral("PRAGMA shrink_memory"));
}

// The floor: step the statement and read every column, keeping nothing.
double bareLoop(sqlite3 *db, long long &checksum)
{
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, Statement, -1, &stmt, nullptr);
    sqlite3_bind_text(stmt, 1, "AB1", -1, SQLITE_STATIC);
    const int columns = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                checksum += sqlite3_column_int64(stmt, c);
                break;
            case SQLITE_FLOAT:
                checksum += static_cast<long long>(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT:
                checksum += sqlite3_column_bytes(stmt, c) + sqlite3_column_text(stmt, c)[0];
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
    return timer.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1)
        Lines = std::atoi(argv[1]);
    QTemporaryDir dir;
    Database db;
    db.open(dir.filePath(QStringLiteral("bazess.accdb")));
    std::printf("filling %d lines...\n", Lines);
    fill(db);
    std::printf("peak memory after filling: %.1f MB (not counted below)\n", BenchSupport::peakMegabytes());
    BenchSupport::resetPeakMemory();

    long long checksum = 0;
    double bare = bareLoop(db.handle(), checksum);
    bare = std::min(bare, bareLoop(db.handle(), checksum));

    SalesQuery sales;
    const QString zn = QStringLiteral("AB1");
    // What the grid reads to show the list: the keys in order (kept by the
    // grid's model while the database does not change) and the first page.
    KeyLists lists;
    auto openList = [&] {
        const std::vector<qint64> keys = lists.keys(db, sales.rows(zn));
        const QueryRows page =
            QueryRows::readPage(db, sales.rows(zn), keys.data(), std::min<qsizetype>(256, keys.size()));
        return std::make_pair(qsizetype(keys.size()), page.rowCount());
    };
    auto seconds = [](const auto &step) {
        QElapsedTimer timer;
        timer.start();
        step();
        return timer.nsecsElapsed() / 1e9;
    };
    double opened = 1e9, read = 1e9;
    qsizetype listed = 0, readRows = 0;
    for (int round = 0; round < 2; ++round) {
        lists.forget(); // as read the first time
        opened = std::min(opened, seconds([&] { listed = openList().first; }));
        read = std::min(read, seconds([&] { readRows = QueryRows::read(db, sales.rows(zn)).rowCount(); }));
    }
    std::printf("rows: %lld listed, %lld read (checksum %lld)\n", static_cast<long long>(listed),
                static_cast<long long>(readRows), checksum);
    std::printf("bare sqlite3 loop:        %.3f s\n", bare);
    std::printf("sales list open:          %.3f s (ratio %.2f)\n", opened, opened / bare);
    std::printf("every line read (report): %.3f s (ratio %.2f, target <= 2.5)\n", read, read / bare);
    std::printf("peak memory:              %.1f MB (target <= 250)\n", BenchSupport::peakMegabytes());

    // What the sales tab does on the same rows: typing in the name filter and
    // clicking column titles.
    sales.setNameFilter(QStringLiteral("НОМЕР 12"));
    const double filtered = seconds([&] { listed = openList().first; });
    std::printf("name filter \"НОМЕР 12\": %.3f s (%lld lines shown)\n", filtered, static_cast<long long>(listed));
    sales.setNameFilter(QString());
    const double cleared = seconds([&] { listed = openList().first; });
    std::printf("name filter cleared:   %.3f s (%lld lines shown)\n", cleared, static_cast<long long>(listed));
    SalesFilter titles;
    for (const char *field : {"name_pr", "name_pr", "sum_pr", "data_pr", "sum_pr"}) {
        titles.titleClick(sales, QString::fromLatin1(field));
        const double sorted = seconds([&] { openList(); });
        std::printf("title click %-8s     %.3f s\n", field, sorted);
    }
    return 0;
}
