/*
 * Fetches from the register what a goods write or comparison needs, and turns the goods table into
 * grid rows. read runs two guarded exchanges, each on its own client from httpsetup: the first
 * asks for the device info and the PLU table, the second for the whole table dump, whose inflated
 * text is searched for "BarCode". rows reads the stored answer through GoodsWire, and rowsOrReport
 * adds the log line and message for a command that needs those rows.
 */
#include "goods/RegisterGoods.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "core/CommandContext.h"
#include "core/Json.h"
#include "core/UserPrompts.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWire.h"
#include "register/AnswerText.h"
#include "register/RegisterError.h"
#include "register/RegisterLink.h"

bool RegisterGoods::read(CommandContext &context, const RegisterTarget &target, RegisterGoods *out)
{
    auto client = httpsetup(context, target);
    context.log.append(QStringLiteral("чтение кодов из РРО"));
    if (!guardedExchange(context, [&] {
            try {
                out->deviceVersion =
                    GoodsRead::deviceVersionOf(DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/dev_info"))));
            } catch (const RegisterError &) {
                throw;
            } catch (const AppError &e) {
                throw RegisterError(e.text());
            }
            context.log.append(QStringLiteral("Get запрос /cgi/tbl/PLU"));
            out->answer = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/PLU")));
        }))
        return false;
    // The first client is released before the codes are parsed, and a fresh one is made for the
    // dump.
    client.reset();

    // The code list is built from the stored answer only after the first exchange succeeded.
    out->codes = CodeList::fromAnswer(out->answer);
    context.log.append(out->codes.text());

    client = httpsetup(context, target);
    return guardedExchange(context, [&] {
        context.log.append(QStringLiteral("Get запрос /cgi/tbl"));
        const QByteArray dump = client->RegisterGetRaw(QStringLiteral("/cgi/tbl"));
        context.log.append(QStringLiteral("Декомпрессия"));
        // indexOf gives -1 when the text is absent, so adding 1 turns absence into 0 and a match
        // into its position plus one. For example, a match at index 41 logs 42. Only zero versus
        // nonzero is kept.
        const int barcodeSupport = int(InflateToText(dump).indexOf(QStringLiteral("BarCode"))) + 1;
        context.log.append(QStringLiteral("BarCode = ") + QString::number(barcodeSupport));
        out->barcodes = barcodeSupport != 0;
    });
}

QList<QStringList> RegisterGoods::rows(QString *error) const
{
    const JsonValue goods = GoodsWire::goodsArray(answer, error);
    QList<QStringList> rows;
    rows.reserve(goods.size());
    // Each element of the array becomes one row through rowFromJson, in table order.
    for (qsizetype k = 0; k < goods.size(); ++k)
        rows.append(GoodsWire::rowFromJson(goods.at(k)).cells);
    return rows;
}

bool RegisterGoods::rowsOrReport(CommandContext &context, QList<QStringList> *out) const
{
    QString unreadable;
    *out = rows(&unreadable);
    // Success is judged only by whether rows() left the text empty. *out is overwritten even when
    // the message follows.
    if (unreadable.isEmpty())
        return true;
    context.log.append(QStringLiteral("Ответ РРО не прочитан"));
    context.prompts.message(QStringLiteral("Ошибка"),
                            QStringLiteral("Таблица кодов РРО не прочитана\n/cgi/tbl/PLU: ") + unreadable);
    return false;
}
