/*
 * Builds a one-sheet workbook with libxlsxwriter in a ScratchFile, then moves it over path with
 * ScratchFile::replace. Every error message starts with the path in native separators. Cells are
 * written in row order and column order, which the constant-memory mode needs.
 */
#include "goods/XlsxWriter.h"

#include "core/ScratchFile.h"

#include <QDir>
#include <QFileInfo>

#include <xlsxwriter.h>

namespace
{
// error may be null; the result is still false.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}
} // namespace

QString XlsxWriter::withExtension(const QString &fileName)
{
    // "report" becomes "report.xlsx". "data.csv" and "report.xls" are kept as they are.
    return QFileInfo(fileName).suffix().isEmpty() ? fileName + QStringLiteral(".xlsx") : fileName;
}

bool XlsxWriter::write(const QString &path, const QString &sheetName, const QList<QStringList> &rows, QString *error)
{
    const QString file = QDir::toNativeSeparators(path) + QStringLiteral(": ");
    const ScratchFile scratch(QStringLiteral("book.xlsx"));
    if (!scratch.isValid())
        return fail(error, file + QStringLiteral("не удалось создать временную папку\n") + scratch.errorString());
    // It wraps a libxlsxwriter error code in the scratch file's build-failure message.
    auto libraryFailure = [&](lxw_error code) {
        return fail(error, file + scratch.buildFailure(QString::fromUtf8(lxw_strerror(code))));
    };
    const QByteArray scratchDir = scratch.folder();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE; // rows stream to disk in order; 15,000 rows stay small
    // tmpdir is declared as char*, so const_cast is needed. scratchDir is declared before book, so
    // it stays alive until the book is closed.
    options.tmpdir = const_cast<char *>(scratchDir.constData());
    lxw_workbook *book = workbook_new_opt(scratch.path().constData(), &options);
    if (!book)
        return fail(error, file + scratch.buildFailure(QStringLiteral("workbook_new_opt")));

    const QByteArray name = sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(book, name.constData());
    if (!sheet) {
        // Closing the book also frees it, so no workbook is left open on this error path.
        workbook_close(book);
        return fail(error, file + QStringLiteral("недопустимое имя листа \"%1\"").arg(sheetName));
    }
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            // Empty texts are skipped, and those cells stay absent from the sheet.
            if (row.at(c).isEmpty())
                continue;
            const QByteArray text = row.at(c).toUtf8();
            const lxw_error code = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr);
            if (code != LXW_NO_ERROR) {
                workbook_close(book);
                return libraryFailure(code);
            }
        }
    }
    // The file is written only at close, so errors in the sheet's data can show up here.
    const lxw_error closed = workbook_close(book);
    if (closed != LXW_NO_ERROR)
        return libraryFailure(closed);

    QString why;
    // The scratch file replaces path only after the book closed without error.
    return scratch.replace(path, &why) || fail(error, file + why);
}
