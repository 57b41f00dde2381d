/*
 * Finds the newest valid Z report in a fiscal-day answer by matching the raw text rather than
 * parsing it as JSON, then bounds it against the highest Z number already stored.
 */
#include "journal/JournalReader.h"

#include "core/AppError.h"
#include "journal/FiscalDay.h"
#include "journal/JournalJson.h"

#include <QRegularExpression>
#include <algorithm>

namespace JournalReader {

qint64 latestZ(const QString &answer, qint64 stored)
{
    // Only records whose "valid":1 follows the id directly, with the keys in exactly this order,
    // match; each lazy group stops at the first following key.
    static const QRegularExpression pattern(
        QStringLiteral("\"id\":(.*?),\"valid\":1,\"Date\":(.*?),\"STax0\":(.*?),\"STax1\":(.*?),\"STax2\":(.*?),"
                       "\"STax3\":(.*?),\"STax4\":(.*?),\"SRet0\":(.*?),\"SRet1\":(.*?),\"SRet2\":(.*?),"
                       "\"SRet3\":(.*?),\"SRet4\":(.*?),\"NChk\":(.*?),\"NRet\":(.*?)}"),
        QRegularExpression::DotMatchesEverythingOption);
    qint64 latest = 0;
    // Each match overwrites latest, so the result is the id of the last matching record in text
    // order, not the largest id.
    for (const QRegularExpressionMatch &match : pattern.globalMatch(answer)) {
        bool ok = false;
        latest = match.captured(1).toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("Ответ РРО не разобран: номер Z-отчёта %1").arg(match.captured(1)));
    }
    // Capping stored at MaxNumber keeps the sum from overflowing. With stored 10, any latest above
    // 10 plus MaxAhead is refused; when nothing matches, latest stays 0.
    if (latest > std::min(stored, JournalJson::MaxNumber) + FiscalDay::MaxAhead)
        throw AppError(QStringLiteral("Ответ РРО не разобран: номер последнего Z-отчёта %1 больше сохранённых (%2) "
                                      "более чем на %3")
                           .arg(latest)
                           .arg(stored)
                           .arg(FiscalDay::MaxAhead));
    return latest;
}

} // namespace JournalReader
