// Goods table figures: 10,000 goods from the simulated register on loopback,
// read (until filled and sorted) and written back in batches of 100, each
// against a bare curl loop making the same authenticated requests; 20 prices
// changed and only the changes written, against the full write; CSV save and
// load of 15,000 rows. Run by hand: bench_goods [goods=10000]
#include "BenchSupport.h"
#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/CommandContext.h"
#include "core/Formats.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "goods/GoodsCompare.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsDiff.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsSort.h"
#include "goods/GoodsWrite.h"
#include "register/RegisterTarget.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

using namespace BenchSupport;

namespace {

struct Run {
    ActivityLog log;
    RecordingPrompts prompts;
    CommandContext context{log, prompts};
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Formats::applyRunningFormats();
    const int goods = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    SimulatedRegister sim;
    if (!sim.start({u"--sample-goods"_s, QString::number(goods)})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return 1;
    }
    // The simulator's own serial number: a write checks that the register answers as listed.
    const RegisterTarget target{QStringLiteral("SM4101000001"), sim.address(), sim.password()};
    Database history;
    history.open(dir.filePath(QStringLiteral("bazess.accdb")));
    GoodsGrid grid;

    // Read until the grid is filled and sorted; the best of three runs each, as
    // the machine is shared.
    double readTime = 1e9;
    double readCurl = 1e9;
    QElapsedTimer t;
    for (int round = 0; round < 3; ++round) {
        Run read;
        sim.clearRequestLog();
        t.start();
        GoodsRead::run(read.context, target, grid, {});
        readTime = std::min(readTime, seconds(t));
        readCurl = std::min(readCurl, curlLoop(sim, sim.requestLog(), dir.path()));
    }
    std::printf("read %d goods:   %.3f s (grid rows %d); curl loop %.3f s; ratio %.2f (best of 3)\n", goods, readTime,
                grid.rows(), readCurl, readTime / readCurl);

    // Every write request is challenged once and the program then waits 500 ms.
    auto challengeWaits = [&sim] {
        int waits = 0;
        for (const LoggedRequest &r : sim.requestLog())
            waits += r.method == "POST" && r.header("Authorization").isNull();
        return waits;
    };

    // 20 prices changed, spread over the table; only those written.
    const int changes = std::min(20, goods);
    for (int k = 0; k < changes; ++k) {
        const int row = 1 + k * (goods / changes);
        grid.setCell(GoodsGrid::Price, row, QStringLiteral("%1,25").arg(1000 + k));
    }
    Run changed;
    sim.clearRequestLog();
    t.start();
    GoodsWrite::run(changed.context, target, grid, {QStringLiteral("100"), true, QStringLiteral("bench")}, {}, history);
    const double changedTime = seconds(t);
    const int changedWaits = challengeWaits();
    GoodsCompare::Result after;
    Run check;
    const bool compared = GoodsDiff::run(check.context, target, grid, {}, &after);

    // Write back in batches of 100 (all codes exist: one PATCH per batch).
    Run write;
    sim.clearRequestLog();
    t.start();
    GoodsWrite::run(write.context, target, grid, {QStringLiteral("100"), false, QStringLiteral("bench")}, {}, history);
    const double writeTime = seconds(t);
    const int waits = challengeWaits();
    const double writeCurl = curlLoop(sim, sim.requestLog(), dir.path());
    const double ownWork = writeTime - waits * 0.5;
    std::printf("write %d goods:  %.3f s, of it %d prescribed 500 ms challenge waits; curl loop %.3f s;\n"
                "                 ratio %.2f with the waits, %.2f without them\n",
                goods, writeTime, waits, writeCurl, writeTime / writeCurl, ownWork / writeCurl);
    std::printf("                 %s\n", qPrintable(write.prompts.lastMessage().section(QLatin1Char('\n'), 0, 0)));
    std::printf("write changes (%d of %d changed): %.3f s, %d challenge waits; %.1f %% of the full write;\n"
                "                 register afterwards: %s\n",
                changes, goods, changedTime, changedWaits, 100 * changedTime / writeTime,
                compared ? qPrintable(after.summary()) : "not compared");

    // Sorting alone, on the rows as read.
    GoodsGrid shuffled;
    shuffled.setRows(goods + 2);
    for (int r = 1; r <= goods; ++r)
        shuffled.setRowTexts(r, grid.rowTexts(((r * 7919) % goods) + 1));
    t.start();
    GoodsSort::sortByCode(shuffled);
    std::printf("sort %d goods:   %.3f s\n", goods, seconds(t));

    // CSV of 15,000 rows.
    grid.setRows(15000);
    const QString path = dir.filePath(QStringLiteral("goods.csv"));
    t.start();
    const bool saved = GoodsCsv::save(grid, path);
    const double saveTime = seconds(t);
    GoodsGrid loaded;
    QList<QStringList> lines;
    t.start();
    const bool readOk = GoodsCsv::read(path, lines);
    GoodsCsv::load(loaded, lines);
    const double loadTime = seconds(t);
    std::printf("CSV 15000 rows:  save %.3f s (%s, %lld bytes), load %.3f s (%s, %d rows)\n", saveTime,
                saved ? "ok" : "FAILED", QFile(path).size(), loadTime, readOk ? "ok" : "FAILED", loaded.rows());
    return 0;
}
