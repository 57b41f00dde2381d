#include "journal/JournalReader.h"

#include "core/AppError.h"
#include "db/TForm2.h"
#include "journal/FiscalDay.h"
#include "journal/JournalJson.h"
#include "register/RegisterTarget.h"

#include <QRegularExpression>
#include <algorithm>

namespace JournalReader {

RegisterTarget activeRegister(TForm2 &data)
{
    const DataSet &zn = *data.qry_zn;
    return {zn.text(QStringLiteral("zn")), zn.text(QStringLiteral("ip")), zn.text(QStringLiteral("pass"))};
}

QList<RegisterTarget> listedRegisters(const TForm2 &data)
{
    const DataSet &registers = *data.qry_zn;
    const int zn = registers.fieldIndex(QStringLiteral("zn")), ip = registers.fieldIndex(QStringLiteral("ip")),
              pass = registers.fieldIndex(QStringLiteral("pass"));
    QList<RegisterTarget> listed;
    for (int row = 0; row < registers.rowCount(); ++row)
        listed.append({registers.valueAt(row, zn).toString(), registers.valueAt(row, ip).toString(),
                       registers.valueAt(row, pass).toString()});
    return listed;
}

qint64 latestZ(const QString &answer, qint64 stored)
{
    static const QRegularExpression pattern(
        QStringLiteral("\"id\":(.*?),\"valid\":1,\"Date\":(.*?),\"STax0\":(.*?),\"STax1\":(.*?),\"STax2\":(.*?),"
                       "\"STax3\":(.*?),\"STax4\":(.*?),\"SRet0\":(.*?),\"SRet1\":(.*?),\"SRet2\":(.*?),"
                       "\"SRet3\":(.*?),\"SRet4\":(.*?),\"NChk\":(.*?),\"NRet\":(.*?)}"),
        QRegularExpression::DotMatchesEverythingOption);
    qint64 latest = 0;
    for (const QRegularExpressionMatch &match : pattern.globalMatch(answer)) {
        bool ok = false;
        latest = match.captured(1).toLongLong(&ok);
        if (!ok)
            throw AppError(QStringLiteral("Ответ РРО не разобран: номер Z-отчёта %1").arg(match.captured(1)));
    }
    if (latest > std::min(stored, JournalJson::MaxNumber) + FiscalDay::MaxAhead)
        throw AppError(QStringLiteral("Ответ РРО не разобран: номер последнего Z-отчёта %1 больше сохранённых (%2) "
                                      "более чем на %3")
                           .arg(latest)
                           .arg(stored)
                           .arg(FiscalDay::MaxAhead));
    return latest;
}

} // namespace JournalReader
