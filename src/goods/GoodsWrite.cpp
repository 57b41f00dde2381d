#include "goods/GoodsWrite.h"

#include "core/ActivityLog.h"
#include "core/CancelToken.h"
#include "core/UserPrompts.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsCompare.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsWire.h"
#include "goods/GoodsWriteHistory.h"
#include "goods/RegisterGoods.h"
#include "register/RegisterCheck.h"
#include "register/RegisterLink.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>

namespace GoodsWrite {

int batchSize(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

BadCell firstNonNumber(const GoodsGrid &grid, const QList<int> &columns)
{
    for (int row = 1; !grid.cell(GoodsGrid::Code, row).isEmpty(); ++row) {
        if (GoodsWire::isBlank(grid.cell(GoodsGrid::Name, row)))
            continue; // skipped, never sent
        for (int column : columns) {
            const QString cell = grid.cell(column, row);
            if ((column == GoodsGrid::BarCode && !GoodsWire::sendsBarcode(cell)) ||
                (column == GoodsGrid::UktZed && !GoodsWire::holdsUktZed(cell)))
                continue;
            if (!GoodsWire::isNumber(GoodsWire::numberText(column, cell)))
                return {column, row, cell};
        }
    }
    return {};
}

QString nonNumberText(const BadCell &cell)
{
    return QStringLiteral("Строка %1, «%2»: \"%3\" — не число")
        .arg(QString::number(cell.row), GoodsGrid::titles().value(cell.column), cell.text);
}

const QList<int> &numberColumns()
{
    static const QList<int> columns = {GoodsGrid::Code, GoodsGrid::Price, GoodsGrid::Dep, GoodsGrid::Grp,
                                       GoodsGrid::Tax,  GoodsGrid::Qty,   GoodsGrid::Flg, GoodsGrid::BarCode};
    return columns;
}

// A cell that is not a number would make the whole request unreadable to the
// register: the first one is shown (and pointed at) before anything is sent.
bool refuseNonNumbers(CommandContext &context, const GoodsGrid &grid, const GoodsProgress &progress,
                      const QList<int> &columns)
{
    const BadCell bad = firstNonNumber(grid, columns);
    if (!bad.found())
        return true;
    if (progress.selectCell)
        progress.selectCell(bad.column, bad.row);
    const QString text = nonNumberText(bad);
    context.log.append(text);
    context.prompts.message(QStringLiteral("Ошибка"), text);
    return false;
}

namespace
{

bool stopped(const CommandContext &context)
{
    return context.cancel && context.cancel->isCancelled();
}

// Sends one batch on a fresh client prepared for writing; false after the
// link-failure report.
bool send(CommandContext &context, const RegisterTarget &target, const QString &batch, const QString &override,
          int rowsRead, QString &answers)
{
    auto client = httpsetup(context, target);
    IdHTTP1Authorization(*client, context, target);
    QString answer;
    if (!guardedExchange(
            context, [&] { answer = client->RegisterWrite(QStringLiteral("/cgi/tbl/PLU"), batch.toUtf8(), override); }))
        return false;
    context.log.append(QStringLiteral("загрузка ") + QString::number(rowsRead));
    context.log.append(batch);
    context.log.append(QStringLiteral("ответ РРО:"));
    context.log.append(answer);
    answers += answer;
    return true;
}

// How far the write went.
struct Written {
    int done = 0; // rows of the write's list handed to the register
    QString lastCode = QStringLiteral("0");
    QString skipped = QStringLiteral("Пропущено №");
    QString answers;
    QList<int> sentRows; // rows whose request the register answered
    bool stopped = false;
};

// One request's goods objects and their rows.
struct Batch {
    QString text = QStringLiteral("[");
    QList<int> rows;
    void add(const QString &object, int row)
    {
        text += object + QLatin1Char(',');
        rows.append(row);
    }
    // The last comma (or the "[" of an empty batch) gives way to "]".
    void close()
    {
        text.chop(1);
        text += QLatin1Char(']');
    }
    bool isEmpty() const { return rows.isEmpty(); }
};

// The rows of `rows` in batches of `size`, new goods and changed ones in a
// request each; stops between batches when asked. A stop in the middle of a
// batch counts that batch as not written (a request the register answered
// before the stop stays in `sentRows`). False after the link-failure report.
bool writeBatches(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, int size,
                  const RegisterGoods &known, const QList<int> &rows, const GoodsProgress &progress, Written &written)
{
    const bool uktZedKey = GoodsWire::usesUktZedKey(known.deviceVersion);
    const int total = int(rows.size());
    // Nothing to send shows no progress: the closing message says it all.
    if (total > 0)
        progress.showWritten(0, total);
    int &done = written.done;
    while (done < total) {
        const Written before = written;
        Batch changes, added;
        for (const int end = int(std::min<qint64>(qint64(done) + size, total)); done < end; ++done) {
            const int row = rows.at(done);
            if (GoodsWire::isBlank(grid.cell(GoodsGrid::Name, row))) {
                written.skipped += QString::number(row) + QStringLiteral(", ");
                continue;
            }
            const QString ukt = grid.cell(GoodsGrid::UktZed, row);
            if (GoodsWire::writtenUktZed(ukt, uktZedKey) != ukt)
                grid.setCell(GoodsGrid::UktZed, row, GoodsWire::writtenUktZed(ukt, uktZedKey));
            const QString code = grid.cell(GoodsGrid::Code, row);
            const QString object = GoodsWire::goodsObject(grid.rowTexts(row), uktZedKey, known.barcodes);
            (known.codes.contains(code) ? changes : added).add(object, row);
            written.lastCode = code;
        }
        changes.close();
        added.close();
        context.log.append(QStringLiteral(") s ") + changes.text);
        context.log.append(QStringLiteral(" N ") + added.text);
        for (const Batch *batch : {&added, &changes}) {
            if (batch->isEmpty())
                continue;
            const QString override = batch == &changes ? QStringLiteral(" PATCH") : QString();
            if (!send(context, target, batch->text, override, done, written.answers)) {
                if (!stopped(context))
                    return false;
                // What the register answered stays reported and in the history.
                const QString answers = written.answers;
                const QList<int> sentRows = written.sentRows;
                written = before;
                written.answers = answers;
                written.sentRows = sentRows;
                written.stopped = true;
                return true;
            }
            written.sentRows += batch->rows;
        }
        // The counter follows what the register has taken, as the progress does.
        progress.showCounter(done);
        progress.showWritten(done, total);
        if (done < total && stopped(context)) {
            written.stopped = true;
            break;
        }
    }
    return true;
}

// Every goods the register refused, with the text from its code up to the
// error object (the code and, usually, a comma) and the name of the field.
QList<QPair<QString, QString>> refusals(const QString &answers)
{
    static const QRegularExpression refusedPattern(
        QStringLiteral("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}"), QRegularExpression::DotMatchesEverythingOption);
    QList<QPair<QString, QString>> refused;
    for (auto it = refusedPattern.globalMatch(answers); it.hasNext();) {
        const auto m = it.next();
        refused.append({m.captured(1), m.captured(3)});
    }
    return refused;
}

// The closing message: how far the write went, the skipped rows (and, for a
// write of the changes, the goods left as they were) and every code the
// register refused with its reason.
QString reportOf(const Written &written, int total, const QString &unchangedLine)
{
    QString report = written.stopped
                         ? QStringLiteral("Запись остановлена: записано %1 из %2\r\n").arg(written.done).arg(total)
                         : QString();
    report += QStringLiteral("Записано по № ") + written.lastCode + QStringLiteral(" ,") + written.skipped +
              QStringLiteral("\r\n");
    if (!unchangedLine.isEmpty())
        report += unchangedLine + QStringLiteral("\r\n");
    for (const auto &[codeText, field] : refusals(written.answers))
        report += QStringLiteral(" код № ") + codeText + QStringLiteral(" ошибка  ") + field + QStringLiteral("\r\n");
    return report;
}

// The rows the write goes through: every goods row, or only those the
// comparison does not find unchanged (rows without a name stay in, to be
// listed as skipped).
QList<int> rowsToWrite(const GoodsCompare::Result &comparison, bool changedOnly)
{
    QList<int> rows;
    for (int row = 1; row <= comparison.rowStates.size(); ++row)
        if (!changedOnly || comparison.stateOf(row) != GoodsCompare::Result::Unchanged)
            rows.append(row);
    return rows;
}

// The write in the history: what was sent (also of a write that stopped or
// failed part way), by the comparison made before it.
void keepInHistory(CommandContext &context, Database &history, const QString &serial, const Request &request,
                   const GoodsCompare::Result &comparison, const GoodsGrid &grid, const Written &written,
                   const QDateTime &moment)
{
    WriteHistoryEntry entry;
    entry.zn = serial;
    entry.moment = moment;
    entry.source = request.source;
    entry.changedOnly = request.changedOnly;
    entry.sent = int(written.sentRows.size());
    entry.unchanged = comparison.unchanged;
    QHash<QString, QString> refused;
    for (const auto &[codeText, field] : refusals(written.answers))
        refused.insert(codeText.section(QLatin1Char(','), 0, 0).trimmed(), field);
    GoodsWriteHistory::record(context, history, entry,
                              GoodsWriteHistory::linesOf(grid, comparison, written.sentRows, refused));
}

} // namespace

QString run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const Request &request,
            const GoodsProgress &progress, Database &history, bool *complete)
{
    if (complete)
        *complete = false;
    // Checked before anything goes out: a size below 1 could never finish a batch.
    const int size = batchSize(request.batchText);
    if (size == 0) {
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Число кодов за одну запись (\"по\") должно быть целым числом больше 0, "
                                               "а не \"%1\". Ничего не записано.")
                                    .arg(request.batchText));
        return {};
    }
    if (!refuseNonNumbers(context, grid, progress, numberColumns()))
        return {};
    // A register the check could not reach has had its one message; a listed
    // register that another device stands in for gets nothing.
    CheckResult check;
    if (!answersAsListed(context, target, progress.check, &check))
        return {};

    progress.showCounter(QStringLiteral("0"));
    context.log.append(QStringLiteral("запись кодов РРО"));
    RegisterGoods known;
    if (!RegisterGoods::read(context, target, &known))
        return {};
    grid.setColumns(GoodsWire::columnsFor(known.deviceVersion));
    // This model takes the UKT ZED code as a number of its own.
    if (GoodsWire::usesUktZedKey(known.deviceVersion) &&
        !refuseNonNumbers(context, grid, progress, {GoodsGrid::UktZed}))
        return {};

    // The register's goods as they are before the write: what a write of the
    // changes leaves out, and the old values the history keeps. A write of every
    // goods does not need them and goes on without them (its history then has
    // no old values).
    QList<QStringList> held;
    if (request.changedOnly) {
        if (!known.rowsOrReport(context, &held))
            return {};
    } else {
        QString unreadable;
        held = known.rows(&unreadable);
    }
    const GoodsCompare::Result comparison =
        GoodsCompare::compare(grid, held, GoodsCompare::Rules::of(known.deviceVersion, known.barcodes));
    const QList<int> rows = rowsToWrite(comparison, request.changedOnly);

    const QDateTime moment = QDateTime::currentDateTime();
    Written written;
    const bool finished = writeBatches(context, target, grid, size, known, rows, progress, written);
    QString report;
    if (finished) {
        report =
            reportOf(written, int(rows.size()),
                     request.changedOnly ? QStringLiteral("без изменений: %1").arg(comparison.unchanged) : QString());
        context.log.append(QStringLiteral("    РРО   ") + written.answers);
        context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), report);
        context.log.append(report);
    }

    keepInHistory(context, history, target.zn.isEmpty() ? check.serial() : target.zn, request, comparison, grid,
                  written, moment);
    if (!finished)
        return {};
    if (complete)
        *complete = !written.stopped && refusals(written.answers).isEmpty();
    // A client ready for the next command, as the program always left it.
    httpsetup(context, target);
    return report;
}

} // namespace GoodsWrite
