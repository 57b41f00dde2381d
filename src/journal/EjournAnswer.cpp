#include "journal/EjournAnswer.h"

#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "journal/JournalJson.h"

using namespace JournalJson;

namespace {

const QString TypeCash = QStringLiteral("Вн/Вд");
const QString TypeSale = QStringLiteral("Фиск.чек");
const QString TypeReturn = QStringLiteral("Возврат");
const QString TypeZReport = QStringLiteral("Z отчёт");

JsonValue list(const JsonValue &document, const QString &key)
{
    JsonValue value = document[key];
    if (!value.isArray())
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"%1\" не список").arg(key));
    return value;
}

// Quantity and sum of a return line get a minus in front of their literal; a
// literal that already has one does not parse.
JournalLine readLine(const JsonValue &s, bool isReturn)
{
    const QString sign = isReturn ? QStringLiteral("-") : QString();
    JournalLine line;
    line.code = jsonText(s, QStringLiteral("code"));
    bool ok = false;
    line.codeNumber = double(line.code.toLongLong(&ok, 10));
    if (!ok)
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"code\" = %1 не целое число").arg(line.code));
    line.name = member(s, QStringLiteral("name")).value();
    line.name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\/"), QStringLiteral("/"));
    line.qty = decimal(sign + jsonText(s, QStringLiteral("qty")), QStringLiteral("qty"));
    line.price = decimal(jsonText(s, QStringLiteral("price")), QStringLiteral("price"));
    line.sum = decimal(sign + jsonText(s, QStringLiteral("sum")), QStringLiteral("sum"));
    line.tax = jsonText(s, QStringLiteral("tax"));
    return line;
}

// The sum of a payment or discount as stored: the register's literal, and on a
// return receipt the literal negated, as the quantity and sum of its lines are.
// A zero stays as written, and so does a sum the register already wrote as
// negative: it is money going back either way.
QString moneyText(const JsonValue &object, bool isReturn)
{
    const QString text = jsonText(object, QStringLiteral("sum"));
    if (!isReturn || decimal(text, QStringLiteral("sum")) <= 0)
        return text;
    return QLatin1Char('-') + text;
}

// The discount ("D") and the payment ("P") of one receipt item: payment forms 1
// to 5 fill sum_ch ... sum_ch5, other forms are not kept.
void readMoney(const JsonValue &item, bool isReturn, JournalDocument &d)
{
    if (item.contains(QStringLiteral("D")))
        d.discount = moneyText(item[QStringLiteral("D")], isReturn);
    if (item.contains(QStringLiteral("P"))) {
        const JsonValue p = item[QStringLiteral("P")];
        const qint64 form = integer(p, QStringLiteral("no"));
        if (form >= 1 && form <= 5)
            d.payments[form - 1] = moneyText(p, isReturn);
    }
}

// The type assignments run in this order, so the last one applied stands:
// "Возврат" over "Фиск.чек" over "Вн/Вд"; a payment of form 1 replaces a cash sum.
JournalDocument readDocument(const JsonValue &doc, qint64 di)
{
    JournalDocument d;
    d.di = di;
    d.time = time(doc, QStringLiteral("datetime"));
    if (doc.contains(QStringLiteral("IO"))) {
        const JsonValue io = list(doc, QStringLiteral("IO"));
        if (io.size() == 0)
            throw AppError(QStringLiteral("Ответ РРО не разобран: пустой список \"IO\""));
        const JsonValue first = io.at(0);
        if (first.contains(QStringLiteral("IO"))) {
            d.payments[0] = jsonText(member(first, QStringLiteral("IO")), QStringLiteral("sum"));
            d.type = TypeCash;
        }
    }
    if (doc.contains(QStringLiteral("F"))) {
        const JsonValue items = list(doc, QStringLiteral("F"));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const JsonValue item = items.at(i);
            d.type = TypeSale;
            if (item.contains(QStringLiteral("S")))
                d.lines.append(readLine(item[QStringLiteral("S")], false));
            readMoney(item, false, d);
        }
    }
    if (doc.contains(QStringLiteral("R"))) {
        const JsonValue items = list(doc, QStringLiteral("R"));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const JsonValue item = items.at(i);
            d.type = TypeReturn;
            if (item.contains(QStringLiteral("S")))
                d.lines.append(readLine(item[QStringLiteral("S")], true));
            // The money of a return went back to the customer: the receipts,
            // their report and the export show net cash.
            readMoney(item, true, d);
        }
    }
    return d;
}

} // namespace

EjournAnswer EjournAnswer::parse(const QString &answer)
{
    QString error;
    const JsonValue root = JsonValue::parse(answer, &error);
    if (!root.isObject())
        throw AppError(QStringLiteral("Ответ РРО на запрос журнала не разобран: %1")
                           .arg(error.isEmpty() ? QStringLiteral("не объект") : error));
    EjournAnswer result;
    result.m_z = integer(root, QStringLiteral("Z"), 0, MaxNumber);
    result.m_ejourn = member(root, QStringLiteral("ejourn"));
    return result;
}

EjournAnswer::Documents EjournAnswer::readDocuments(qint64 lastStoredDocument) const
{
    if (!m_ejourn.isArray())
        throw AppError(QStringLiteral("Ответ РРО не разобран: \"ejourn\" не список"));
    Documents result;
    qint64 lastDI = 0;
    const qsizetype count = m_ejourn.size();
    for (qsizetype i = 0; i < count; ++i) {
        const JsonValue doc = m_ejourn.at(i);
        if (!doc.isObject())
            throw AppError(QStringLiteral("Ответ РРО не разобран: документ %1 не объект").arg(i + 1));
        if (!doc.contains(QStringLiteral("DI")))
            continue;
        lastDI = integer(doc, QStringLiteral("DI"), 0, MaxNumber);
        if (lastDI <= lastStoredDocument)
            continue;
        result.documents.append(readDocument(doc, lastDI));
    }
    if (count > 0 && m_ejourn.at(count - 1).contains(QStringLiteral("Z1"))) {
        JournalDocument mark;
        mark.di = lastDI + 1;
        mark.type = TypeZReport;
        mark.time = time(m_ejourn.at(count - 1), QStringLiteral("datetime"));
        result.mark = mark;
    }
    return result;
}

ZJournal ZJournal::read(const QString &answer, qint64 lastStoredDocument, ActivityLog &log)
{
    const EjournAnswer journal = EjournAnswer::parse(answer);
    ZJournal result;
    result.z = journal.z();
    if (journal.isEmptyJournal()) {
        result.empty = true;
        log.append(QStringLiteral("NO = 0=") + journal.ejournText() + QStringLiteral("="));
        return result;
    }
    log.append(QStringLiteral("NO > 0 "));
    result.documents = journal.readDocuments(lastStoredDocument);
    log.append(QStringLiteral("STOP ejourn "));
    return result;
}
