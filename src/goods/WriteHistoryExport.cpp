/*
 * Builds the write-history table from the repository and writes it as CSV or xlsx. rowsOf puts the
 * title row first. Then, for each write of the register in the date range, it adds one row per
 * stored line, prefixed by the write's moment, source and kind. write checks the extension before
 * reading the database, then hands the rows to writeCsv or XlsxWriter.
 */
#include "goods/WriteHistoryExport.h"

#include "core/CsvText.h"
#include "core/OutputFile.h"
#include "db/repositories/WriteHistoryRepository.h"
#include "goods/GoodsWriteHistory.h"
#include "goods/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

namespace WriteHistoryExport
{
namespace
{
QList<QStringList> rowsOf(Database &database, const QString &zn, const QDate &from, const QDate &to)
{
    // The ten titles match the ten cells each data row gets: three from the write, seven from the
    // line.
    QList<QStringList> rows = {{QStringLiteral("дата"), QStringLiteral("источник"), QStringLiteral("запись"),
                                QStringLiteral("код"), QStringLiteral("название"), QStringLiteral("состояние"),
                                QStringLiteral("поле"), QStringLiteral("было"), QStringLiteral("стало"),
                                QStringLiteral("отказ РРО")}};
    const WriteHistoryRepository history(database);
    for (const WriteHistoryEntry &write : history.writes(zn, from, to)) {
        // The moment is written as day.month.year with 24-hour time to the second. changedOnly
        // gives "изменения", otherwise "все".
        const QStringList written = {write.moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), write.source,
                                     write.changedOnly ? QStringLiteral("изменения") : QStringLiteral("все")};
        // A write with no stored lines adds no row. When nothing matches, only the title row is
        // returned.
        for (const WriteHistoryLine &line : history.lines(write.id))
            rows << written +
                        QStringList{line.code,     line.name,     line.state,  GoodsWriteHistory::fieldTitle(line),
                                    line.oldValue, line.newValue, line.refused};
    }
    return rows;
}

bool writeCsv(const QList<QStringList> &rows, const QString &path, QString *error)
{
    QString text;
    for (const QStringList &row : rows)
        CsvText::appendLine(text, row);
    OutputFile file(path);
    // Each step runs only after the previous one succeeded, and the error text comes from the file
    // at whichever step failed. Nothing appears under the name unless commit is reached.
    if (file.open() && file.write(CsvText::fileBytes(text)) && file.commit())
        return true;
    *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + file.errorString();
    return false;
}
} // namespace

bool write(Database &database, const QString &zn, const QDate &from, const QDate &to, const QString &path,
           QString *error)
{
    // The case is folded, so "History.XLSX" counts as xlsx. A path with no extension is refused.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("csv") && suffix != QLatin1String("xlsx")) {
        *error = QStringLiteral("Файл %1: нужен файл .csv или .xlsx").arg(path);
        return false;
    }
    // The rows are built once, before choosing the format, so both formats carry the same table.
    const QList<QStringList> rows = rowsOf(database, zn, from, to);
    if (suffix == QLatin1String("csv"))
        return writeCsv(rows, path, error);
    return XlsxWriter::write(path, QStringLiteral("История записи"), rows, error);
}

} // namespace WriteHistoryExport
