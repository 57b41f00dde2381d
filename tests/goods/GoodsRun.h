#pragma once

#include "SimulatedRegister.h"
#include "core/ActivityLog.h"
#include "core/CancelToken.h"
#include "core/CommandContext.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "goods/GoodsProgress.h"
#include "goods/GoodsWrite.h"
#include "register/RegisterTarget.h"

#include <QFile>
#include <QPoint>
#include <QTemporaryDir>

// One goods command run against the simulated register: its log, prompts and
// "Стоп", the counter texts and write progress it showed, the cell it pointed
// at; `stopAfter` presses "Стоп" once that many rows are written. Writes keep
// their history in a database of its own.
struct GoodsRun {
    QTemporaryDir databaseFolder;
    Database database;
    ActivityLog log;
    RecordingPrompts prompts;
    CancelToken stop;
    CommandContext context{log, prompts, &stop};
    QStringList counter;
    QStringList written; // "n/M"
    QPoint selected{-1, -1};
    int stopAfter = -1;
    GoodsProgress progress;

    GoodsRun()
    {
        database.open(databaseFolder.filePath(QStringLiteral("bazess.accdb")));
        progress.counter = [this](const QString &t) { counter << t; };
        progress.written = [this](int done, int total) {
            written << QString::number(done) + QLatin1Char('/') + QString::number(total);
            if (stopAfter >= 0 && done >= stopAfter)
                stop.cancel();
        };
        progress.selectCell = [this](int column, int row) { selected = QPoint(column, row); };
    }

    bool logHas(const QString &line) const { return log.lines().contains(line); }

    // "Записать Коды", or with `changedOnly` "Записать изменения", from the grid.
    QString write(const RegisterTarget &target, GoodsGrid &grid, const QString &batch, bool changedOnly = false)
    {
        return GoodsWrite::run(context, target, grid, {batch, changedOnly, QStringLiteral("таблица")}, progress,
                               database);
    }
};

// The simulator as a listed register: its own serial number.
inline RegisterTarget targetOf(const SimulatedRegister &sim)
{
    return {QStringLiteral("SM4101000001"), sim.address(), sim.password()};
}

// A goods file for the simulator's --goods option.
inline QString goodsFile(QTemporaryDir &dir, const QString &json)
{
    const QString path = dir.filePath(QStringLiteral("goods.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(json.toUtf8());
    return path;
}

// Requests of the log that carry the goods table (POST /cgi/tbl/PLU) and were
// accepted past the challenge: the bodies with their override value.
inline QList<QPair<QByteArray, QByteArray>> goodsWrites(const SimulatedRegister &sim)
{
    QList<QPair<QByteArray, QByteArray>> out;
    for (const LoggedRequest &r : sim.requestLog())
        if (r.method == "POST" && r.target == "/cgi/tbl/PLU" && !r.header("Authorization").isNull())
            out.append({r.header("X-HTTP-Method-Override"), r.body});
    return out;
}
