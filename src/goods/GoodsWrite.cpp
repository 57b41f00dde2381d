#include "goods/GoodsWrite.h"

#include "core/Session.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWire.h"
#include "register/AnswerText.h"
#include "register/RegisterCheck.h"
#include "register/RegisterError.h"
#include "register/RegisterLink.h"

#include <QRegularExpression>

namespace GoodsWrite {

void CodeList::add(const QString &code)
{
    m_text += code + QStringLiteral("\",\"");
    m_plain.insert(code);
    m_quotedCodes = m_quotedCodes || code.contains(QLatin1Char('"'));
}

bool CodeList::contains(const QString &code) const
{
    // A code of letters and digits found between two quotes is exactly a listed
    // code; anything else goes through the regular expression as typed.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
    if (!m_quotedCodes && plain.match(code).hasMatch())
        return m_plain.contains(code);
    const QRegularExpression pattern(QLatin1Char('"') + code + QLatin1Char('"'),
                                     QRegularExpression::DotMatchesEverythingOption);
    return pattern.isValid() && pattern.match(m_text).hasMatch();
}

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

namespace {

// Sends one batch on a fresh client prepared for writing; false after the
// link-failure report.
bool send(CommandContext &context, const RegisterTarget &target, const QString &batch, const QString &override,
          int rowsRead, QString &answers)
{
    auto client = httpsetup(context, target);
    IdHTTP1Authorization(*client, context, target);
    QString answer;
    if (!guardedExchange(context, [&] {
            answer = client->RegisterWrite(QStringLiteral("/cgi/tbl/PLU"), batch.toUtf8(), override);
        }))
        return false;
    context.log.append(QStringLiteral("загрузка ") + QString::number(rowsRead));
    context.log.append(batch);
    context.log.append(QStringLiteral("ответ РРО:"));
    context.log.append(answer);
    answers += answer;
    return true;
}

void closeBatch(QString &batch)
{
    batch.chop(1);
    batch += QLatin1Char(']');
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

// What the register tells before the write: its model (the grid's columns
// follow it), the codes it holds and whether it takes barcodes.
struct RegisterGoods {
    CodeList codes;
    bool barcodes = false;
};

// False after the link-failure report.
bool readRegisterGoods(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, RegisterGoods &out)
{
    auto client = httpsetup(context, target);
    context.log.append(QStringLiteral("чтение кодов из РРО"));
    QString goodsAnswer;
    if (!guardedExchange(context, [&] {
            try {
                context.session.DeviceVersion =
                    GoodsRead::deviceVersionOf(DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/dev_info"))));
            } catch (const RegisterError &) {
                throw;
            } catch (const AppError &e) {
                throw RegisterError(e.text());
            }
            grid.setColumns(GoodsWire::columnsFor(context.session.DeviceVersion));
            context.log.append(QStringLiteral("Get запрос /cgi/tbl/PLU"));
            goodsAnswer = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/PLU")));
        }))
        return false;
    client.reset();

    static const QRegularExpression codePattern(QStringLiteral("\"Code\":(.*?),"),
                                                QRegularExpression::DotMatchesEverythingOption);
    for (auto it = codePattern.globalMatch(goodsAnswer); it.hasNext();)
        out.codes.add(it.next().captured(1));
    context.log.append(out.codes.text());

    client = httpsetup(context, target);
    return guardedExchange(context, [&] {
        context.log.append(QStringLiteral("Get запрос /cgi/tbl"));
        const QByteArray dump = client->RegisterGetRaw(QStringLiteral("/cgi/tbl"));
        context.log.append(QStringLiteral("Декомпрессия"));
        const int barcodeSupport = int(InflateToText(dump).indexOf(QStringLiteral("BarCode"))) + 1;
        context.log.append(QStringLiteral("BarCode = ") + QString::number(barcodeSupport));
        out.barcodes = barcodeSupport != 0;
    });
}

// How far the write went.
struct Written {
    int row = 1; // the first row not written
    QString lastCode = QStringLiteral("0");
    QString skipped = QStringLiteral("Пропущено №");
    QString answers;
    bool stopped = false;
};

// The goods rows in batches of `size`, new goods and changed ones in a request
// each; stops between batches when asked. False after the link-failure report.
bool writeBatches(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, int size,
                  const RegisterGoods &known, const GoodsProgress &progress, Written &written)
{
    const bool uktZedKey = GoodsWire::usesUktZedKey(context.session.DeviceVersion);
    const int total = grid.goodsEnd() - 1;
    progress.showWritten(0, total);
    int &row = written.row;
    int batchNo = 1;
    QString changes = QStringLiteral("[");
    QString added = QStringLiteral("[");
    auto codeAt = [&](int r) { return grid.cell(GoodsGrid::Code, r); };
    while (!codeAt(row).isEmpty()) {
        while (qint64(row) <= qint64(size) * batchNo && !codeAt(row).isEmpty()) {
            if (GoodsWire::isBlank(grid.cell(GoodsGrid::Name, row))) {
                written.skipped += QString::number(row) + QStringLiteral(", ");
            } else {
                if (uktZedKey && !GoodsWire::holdsUktZed(grid.cell(GoodsGrid::UktZed, row)))
                    grid.setCell(GoodsGrid::UktZed, row, QStringLiteral("0"));
                const QString object =
                    GoodsWire::goodsObject(grid.rowTexts(row), uktZedKey, known.barcodes) + QLatin1Char(',');
                (known.codes.contains(codeAt(row)) ? changes : added) += object;
                written.lastCode = codeAt(row);
            }
            ++row;
        }
        ++batchNo;
        if (progress.repaint)
            progress.repaint();
        progress.showCounter(row - 1);
        closeBatch(changes);
        closeBatch(added);
        context.log.append(QStringLiteral(") s ") + changes);
        context.log.append(QStringLiteral(" N ") + added);
        if (added != QStringLiteral("]") && !send(context, target, added, {}, row - 1, written.answers))
            return false;
        if (changes != QStringLiteral("]") &&
            !send(context, target, changes, QStringLiteral(" PATCH"), row - 1, written.answers))
            return false;
        changes = QStringLiteral("[");
        added = QStringLiteral("[");
        progress.showWritten(row - 1, total);
        if (!codeAt(row).isEmpty() && progress.stopAsked()) {
            written.stopped = true;
            break;
        }
    }
    return true;
}

// The closing message: how far the write went, the skipped rows and every code
// the register refused with its reason.
QString reportOf(const Written &written, int total)
{
    QString report = written.stopped
                         ? QStringLiteral("Запись остановлена: записано %1 из %2\r\n").arg(written.row - 1).arg(total)
                         : QString();
    report += QStringLiteral("Записано по № ") + written.lastCode + QStringLiteral(" ,") + written.skipped +
              QStringLiteral("\r\n");
    static const QRegularExpression refusedPattern(
        QStringLiteral("{\"Code\":(.*?)\"err\":{(.*?)\",\"f\":\"(.*?)\"}"), QRegularExpression::DotMatchesEverythingOption);
    for (auto it = refusedPattern.globalMatch(written.answers); it.hasNext();) {
        const auto m = it.next();
        report += QStringLiteral(" код № ") + m.captured(1) + QStringLiteral(" ошибка  ") + m.captured(3)
                  + QStringLiteral("\r\n");
    }
    return report;
}

} // namespace

QString run(CommandContext &context, const RegisterTarget &target, GoodsGrid &grid, const QString &batchText,
            const GoodsProgress &progress)
{
    // Checked before anything goes out: a size below 1 could never finish a batch.
    const int size = batchSize(batchText);
    if (size == 0) {
        context.prompts.message(QStringLiteral("Ошибка"),
                                QStringLiteral("Число кодов за одну запись (\"по\") должно быть целым числом больше 0, "
                                               "а не \"%1\". Ничего не записано.")
                                    .arg(batchText));
        return {};
    }
    if (!refuseNonNumbers(context, grid, progress,
                          {GoodsGrid::Code, GoodsGrid::Price, GoodsGrid::Dep, GoodsGrid::Grp, GoodsGrid::Tax,
                           GoodsGrid::Qty, GoodsGrid::Flg, GoodsGrid::BarCode}))
        return {};
    // A register the check could not reach has had its one message; a listed
    // register that another device stands in for gets nothing.
    if (!answersAsListed(context, target))
        return {};

    progress.showCounter(QStringLiteral("0"));
    context.log.append(QStringLiteral("запись кодов РРО"));
    RegisterGoods known;
    if (!readRegisterGoods(context, target, grid, known))
        return {};
    // This model takes the UKT ZED code as a number of its own.
    if (GoodsWire::usesUktZedKey(context.session.DeviceVersion) &&
        !refuseNonNumbers(context, grid, progress, {GoodsGrid::UktZed}))
        return {};
    const int total = grid.goodsEnd() - 1;
    Written written;
    if (!writeBatches(context, target, grid, size, known, progress, written))
        return {};

    const QString report = reportOf(written, total);
    context.log.append(QStringLiteral("    РРО   ") + written.answers);
    context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), report);
    context.log.append(report);
    // A client ready for the next command, as the program always left it.
    httpsetup(context, target);
    return report;
}

} // namespace GoodsWrite
