/*
 * Writes a period's Z reports, documents and goods lines, either as three CSV files or as a
 * three-sheet workbook, chosen by the file's extension in write(). Each table is read row by row
 * through JournalPeriod::read, and each value is converted by the Kind of its column in a fixed
 * layout: a number or date that reads as one goes out typed, anything else as text. One RowCounter
 * tallies the rows of all three tables against their total, reports progress and checks the cancel
 * token. Both paths write aside first and place the result under the chosen name only after every
 * table is written.
 */
#include "journal/JournalExport.h"

#include "core/CancelToken.h"
#include "core/CsvText.h"
#include "core/OutputFile.h"
#include "core/ScratchFile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <memory>

#include <xlsxwriter.h>

namespace JournalExport
{
namespace
{

// Picks how a cell is converted: the number kinds differ only in the decimals or format they get.
enum class Kind { Text, Integer, Money, Quantity, Date, DateTime };
struct Column {
    const char *title;
    Kind kind;
};
// The column titles and kinds must match, by position, the values JournalPeriod::read gives for
// the table.
struct TableLayout {
    const char *sheet;
    const char *fileSuffix;
    QList<Column> columns; // in the order of JournalPeriod::fields()
};

const TableLayout &layoutOf(JournalPeriod::Table table)
{
    // Indexed by JournalPeriod::Table, so the entries stay in the order of the enum's values: Z
    // reports, documents, goods lines.
    static const TableLayout layouts[] = {
        {"Z-отчёты",
         "-z",
         {{"РРО", Kind::Text},
          {"Z отчёт", Kind::Integer},
          {"Дата отчёта", Kind::Date},
          {"кол.чеков", Kind::Integer},
          {"кол.врзвратов", Kind::Integer},
          {"оборот Н", Kind::Money},
          {"оборот А", Kind::Money},
          {"оборот Б", Kind::Money},
          {"оборот В", Kind::Money},
          {"оборот Г", Kind::Money},
          {"возврат Н", Kind::Money},
          {"возврат А", Kind::Money},
          {"возврат Б", Kind::Money},
          {"возврат В", Kind::Money},
          {"возврат Г", Kind::Money}}},
        {"Чеки",
         "-receipts",
         {{"РРО", Kind::Text},
          {"z", Kind::Integer},
          {"ID Чек", Kind::Integer},
          {"время", Kind::DateTime},
          {"тип", Kind::Text},
          {"наличн.", Kind::Money},
          {"чек", Kind::Money},
          {"кредит", Kind::Money},
          {"карта", Kind::Money},
          {"оплата", Kind::Money},
          {"дисконт", Kind::Money}}},
        {"Товары",
         "-lines",
         {{"РРО", Kind::Text},
          {"ID чека", Kind::Integer},
          {"время", Kind::DateTime},
          {"код", Kind::Text},
          {"Наименование", Kind::Text},
          {"налог", Kind::Text},
          {"цена", Kind::Money},
          {"кол-во", Kind::Quantity},
          {"сумма", Kind::Money}}},
    };
    return layouts[table];
}

// The order in which both formats write the tables and fill Counts: index 0 is Z reports, 1
// documents, 2 goods lines.
constexpr JournalPeriod::Table Tables[] = {JournalPeriod::ZReports, JournalPeriod::Documents, JournalPeriod::Lines};
// A worksheet holds 1,048,576 rows, one of them the titles.
constexpr qint64 MaxSheetRows = 1'048'575;

QDateTime dateOf(const QVariant &value)
{
    // Only the full stored form parses; a text without the time part gives an invalid QDateTime,
    // and the caller then writes it as text.
    return QDateTime::fromString(value.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// A stored number: the register's text of a sum, or a real of a goods line.
bool numberOf(const QVariant &value, double *number)
{
    // Values already typed as a double or a 64-bit integer are taken as they are, without parsing.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong) {
        *number = value.toDouble();
        return true;
    }
    bool ok = false;
    *number = value.toString().trimmed().toDouble(&ok);
    return ok;
}

// Returns false so that callers can end with "return fail(...)"; a null error pointer only drops
// the text.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Counts rows against the total, tells the progress now and then and asks it
// whether to go on.
class RowCounter
{
public:
    RowCounter(const Progress &progress, qint64 total) : m_progress(progress), m_total(total) {}
    bool next()
    {
        // Progress goes out every 2000 rows: with 4500 rows in all it is told at 2000 and 4000,
        // and end() sends 4500 after a successful write.
        if ((++m_done % 2000) == 0 && m_progress.rowsWritten)
            m_progress.rowsWritten(m_done, m_total);
        return !stopped();
    }
    // Without a cancel token the export cannot be stopped.
    bool stopped() const { return m_progress.stop && m_progress.stop->isCancelled(); }
    void end() const
    {
        if (m_progress.rowsWritten)
            m_progress.rowsWritten(m_done, m_total);
    }

private:
    const Progress &m_progress;
    const qint64 m_total;
    qint64 m_done = 0;
};

// Used by both formats when the cancel token stops the export.
const QString StoppedText = QStringLiteral("Выгрузка остановлена: файл не записан");

// ---- CSV ----

// A text that a spreadsheet would take for a formula (=, +, -, @) or that it
// would trim (a leading tab or carriage return) gets a leading apostrophe, so
// that it shows as the text it is. Numbers and dates never pass through here.
QString asSpreadsheetText(const QString &text)
{
    static const QString formulaStarts = QStringLiteral("=+-@\t\r");
    // For example, "-5" in a Text column becomes "'-5", while "abc" is left unchanged.
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text : text;
}

QString csvValue(Kind kind, const QVariant &value)
{
    // A null value leaves the field empty, whatever the kind.
    if (value.isNull())
        return {};
    double number = 0;
    switch (kind) {
    case Kind::Date:
    case Kind::DateTime:
        if (const QDateTime date = dateOf(value); date.isValid())
            return date.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        break;
    case Kind::Integer:
        // The text is checked to be a number but is written as stored, trimmed, so no digits are
        // added or lost.
        if (numberOf(value, &number))
            return value.toString().trimmed();
        break;
    case Kind::Money:
    case Kind::Quantity:
        // The register's own text of a sum stays as written; reals of goods lines
        // get the decimals the grids show.
        if (value.typeId() == QMetaType::Double)
            return QString::number(value.toDouble(), 'f', kind == Kind::Quantity ? 3 : 2);
        // A sum stored as text, such as "12.50", keeps its own form; a double 3.14159 becomes
        // "3.14" as money or "3.142" as a quantity.
        if (numberOf(value, &number))
            return value.toString().trimmed();
        break;
    case Kind::Text:
        break;
    }
    // A value that does not read as its kind ends up here as text.
    return asSpreadsheetText(value.toString());
}

QString notWritten(const QString &path, const QString &reason)
{
    return QStringLiteral("Файл %1 не записан: %2").arg(QDir::toNativeSeparators(path), reason);
}

bool writeCsv(const JournalPeriod &period, const QString &path, Counts *counts, QString *error, RowCounter &rows)
{
    // The three target names come from the chosen one: "x.csv" gives x-z.csv, x-receipts.csv and
    // x-lines.csv.
    const QStringList paths = csvPaths(path);
    std::vector<std::unique_ptr<OutputFile>> files;
    for (int t = 0; t < 3; ++t) {
        const TableLayout &layout = layoutOf(Tables[t]);
        auto file = std::make_unique<OutputFile>(paths.at(t));
        if (!file->open())
            return fail(error, notWritten(paths.at(t), file->errorString()));
        // Rows are gathered in memory and written in chunks rather than one write per row.
        QString text;
        QStringList titles;
        for (const Column &column : layout.columns)
            titles << QString::fromUtf8(column.title);
        CsvText::appendLine(text, titles);
        QStringList fields;
        bool writeFailed = false;
        // The callback returns false once the export is cancelled or a chunk failed to write.
        period.read(Tables[t], [&](const QVariantList &values) {
            fields.clear();
            for (int c = 0; c < values.size(); ++c)
                fields << csvValue(layout.columns.at(c).kind, values.at(c));
            CsvText::appendLine(text, fields);
            // The count goes up for every row read, before the row reaches the file.
            ++(*counts)[t];
            // Above 1<<20 characters (1,048,576) the buffer is written out and emptied, which
            // bounds memory on a long period.
            if (text.size() > (1 << 20)) {
                writeFailed = !file->write(CsvText::fileBytes(text));
                text.clear();
            }
            return rows.next() && !writeFailed;
        });
        // Cancelling wins over a write failure when both happen, and the earlier files are dropped
        // uncommitted.
        if (rows.stopped())
            return fail(error, StoppedText);
        // A failed chunk or a failed final write reports the same file and its error.
        if (writeFailed || !file->write(CsvText::fileBytes(text)))
            return fail(error, notWritten(paths.at(t), file->errorString()));
        // The file stays open and uncommitted until all three tables are written.
        files.push_back(std::move(file));
    }
    // All three or none under their names.
    for (std::size_t t = 0; t < files.size(); ++t)
        if (!files[t]->commit())
            return fail(error, notWritten(paths.at(int(t)), files[t]->errorString()));
    return true;
}

// ---- XLSX ----

class Workbook
{
public:
    // The formats are added to the book once and shared by every cell; an integer cell gets no
    // format and so shows in the general style.
    explicit Workbook(lxw_workbook *book) : m_book(book)
    {
        m_bold = workbook_add_format(book);
        format_set_bold(m_bold);
        m_date = numberFormat("dd.mm.yyyy");
        m_dateTime = numberFormat("dd.mm.yyyy hh:mm:ss");
        m_money = numberFormat("0.00");
        m_quantity = numberFormat("0.000");
    }

    // Writes one cell by its kind; a number or date that does not read as one goes out as text.
    lxw_error write(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, Kind kind, const QVariant &value) const
    {
        // A null value leaves the cell blank, which is not an error.
        if (value.isNull())
            return LXW_NO_ERROR;
        double number = 0;
        switch (kind) {
        case Kind::Integer:
        case Kind::Money:
        case Kind::Quantity:
            if (numberOf(value, &number))
                return worksheet_write_number(sheet, row, col, number,
                                              kind == Kind::Money      ? m_money
                                              : kind == Kind::Quantity ? m_quantity
                                                                       : nullptr);
            break;
        case Kind::Date:
        case Kind::DateTime:
            if (const QDateTime date = dateOf(value); date.isValid()) {
                // The seconds go to the library as a double, as lxw_datetime takes them.
                lxw_datetime stamp{date.date().year(), date.date().month(),  date.date().day(),
                                   date.time().hour(), date.time().minute(), double(date.time().second())};
                return worksheet_write_datetime(sheet, row, col, &stamp, kind == Kind::Date ? m_date : m_dateTime);
            }
            break;
        case Kind::Text:
            break;
        }
        // Texts go as UTF-8, which is what the library expects.
        const QByteArray text = value.toString().toUtf8();
        return worksheet_write_string(sheet, row, col, text.constData(), nullptr);
    }
    lxw_format *bold() const { return m_bold; }

private:
    lxw_format *numberFormat(const char *pattern)
    {
        lxw_format *format = workbook_add_format(m_book);
        format_set_num_format(format, pattern);
        return format;
    }

    lxw_workbook *m_book;
    lxw_format *m_bold, *m_date, *m_dateTime, *m_money, *m_quantity;
};

bool fillSheet(const Workbook &book, lxw_worksheet *sheet, const JournalPeriod &period, JournalPeriod::Table table,
               qint64 *count, RowCounter &rows, lxw_error *code)
{
    const TableLayout &layout = layoutOf(table);
    for (int c = 0; c < layout.columns.size(); ++c) {
        *code = worksheet_write_string(sheet, 0, lxw_col_t(c), layout.columns.at(c).title, book.bold());
        if (*code != LXW_NO_ERROR)
            return false;
        const Kind kind = layout.columns.at(c).kind;
        // Widths in characters: 19 fits a date and time, 16 text, 12 the rest.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c),
                             kind == Kind::DateTime ? 19
                             : kind == Kind::Text   ? 16
                                                    : 12,
                             nullptr);
    }
    lxw_row_t row = 1;
    period.read(table, [&](const QVariantList &values) {
        // The first failing cell stops the row, and its code stays in *code for the message.
        for (int c = 0; c < values.size() && *code == LXW_NO_ERROR; ++c)
            *code = book.write(sheet, row, lxw_col_t(c), layout.columns.at(c).kind, values.at(c));
        ++row;
        // The count includes a row whose cells failed part way.
        ++*count;
        // A false return is given after a write error or a cancel.
        return *code == LXW_NO_ERROR && rows.next();
    });
    return *code == LXW_NO_ERROR && !rows.stopped();
}

bool writeWorkbook(const JournalPeriod &period, const QString &path, Counts *counts, QString *error, RowCounter &rows)
{
    // Every sheet is checked before any file is made, so an oversized period fails at once,
    // without partial work.
    for (JournalPeriod::Table table : Tables)
        if (period.count(table) > MaxSheetRows)
            return fail(error, QStringLiteral("В листе «%1» за этот период больше строк, чем вмещает книга (%2): "
                                              "выберите период короче или файл CSV")
                                   .arg(QString::fromUtf8(layoutOf(table).sheet))
                                   .arg(MaxSheetRows));
    const QString notSaved = QStringLiteral("Книга %1 не записана: %2").arg(QDir::toNativeSeparators(path));
    // The book is built inside a scratch folder and moved onto the chosen path only at the end.
    const ScratchFile scratch(QStringLiteral("journal.xlsx"));
    if (!scratch.isValid())
        return fail(error,
                    notSaved.arg(QStringLiteral("не удалось создать временную папку\n") + scratch.errorString()));
    const QByteArray scratchDir = scratch.folder();
    lxw_workbook_options options{};
    // In constant-memory mode the library flushes each row as it goes and rows must come in
    // ascending order, which fillSheet keeps.
    options.constant_memory = LXW_TRUE; // rows stream to disk in order, whatever the period's size
    // scratchDir holds the bytes behind this pointer and lives until the function returns, after
    // workbook_close.
    options.tmpdir = const_cast<char *>(scratchDir.constData());
    lxw_workbook *book = workbook_new_opt(scratch.path().constData(), &options);
    if (!book)
        return fail(error, notSaved.arg(scratch.buildFailure(QStringLiteral("workbook_new_opt"))));
    const Workbook formats(book);
    lxw_error code = LXW_NO_ERROR;
    for (int t = 0; t < 3; ++t) {
        lxw_worksheet *sheet = workbook_add_worksheet(book, layoutOf(Tables[t]).sheet);
        if (!sheet || !fillSheet(formats, sheet, period, Tables[t], &(*counts)[t], rows, &code)) {
            // Closing the book frees it even when the export gives up; the scratch file is not
            // moved.
            workbook_close(book);
            // A cancel gives the stop text; any other failure gives the library's text for the
            // code.
            return fail(error, rows.stopped()
                                   ? StoppedText
                                   : notSaved.arg(scratch.buildFailure(QString::fromUtf8(lxw_strerror(code)))));
        }
    }
    // Closing writes the file out, so it can fail even after every cell succeeded.
    code = workbook_close(book);
    if (code != LXW_NO_ERROR)
        return fail(error, notSaved.arg(scratch.buildFailure(QString::fromUtf8(lxw_strerror(code)))));
    QString why;
    // The replacement is the only step that touches the chosen path; its reason for failing comes
    // back in why.
    return scratch.replace(path, &why) || fail(error, notSaved.arg(why));
}

} // namespace

Format formatOf(const QString &path)
{
    // The comparison ignores case: "Y.XLSX" is a workbook.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("xlsx"))
        return Format::Workbook;
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    return Format::Unknown;
}

QStringList csvPaths(const QString &path)
{
    // The stem drops the suffix and its dot: "x.csv" has 5 characters and a suffix of 3, so 5 - 3
    // - 1 = 1 leaves "x".
    const QString stem = path.left(path.size() - QFileInfo(path).suffix().size() - 1);
    QStringList paths;
    for (JournalPeriod::Table table : Tables)
        paths << stem + QString::fromLatin1(layoutOf(table).fileSuffix) + QStringLiteral(".csv");
    return paths;
}

bool write(const JournalPeriod &period, const QString &path, Counts *counts, QString *error, const Progress &progress)
{
    // "x.csv" names three files x-z.csv, ...; ".csv" alone would give "-z.csv".
    if (QFileInfo(path).completeBaseName().isEmpty())
        return fail(error, QStringLiteral("Файл %1: нужно имя файла, а не только расширение").arg(path));
    // Rows are counted into a local copy, so the caller's counts change only on success.
    Counts written{};
    qint64 total = 0;
    // The total covers all three tables, since the one counter runs through them in turn.
    for (JournalPeriod::Table table : Tables)
        total += period.count(table);
    RowCounter rows(progress, total);
    bool done = false;
    switch (formatOf(path)) {
    case Format::Workbook:
        done = writeWorkbook(period, path, &written, error, rows);
        break;
    case Format::Csv:
        done = writeCsv(period, path, &written, error, rows);
        break;
    case Format::Unknown:
        return fail(error, QStringLiteral("Файл %1: нужен файл .xlsx или .csv").arg(path));
    }
    if (done) {
        // The final tally goes out only after a successful write.
        rows.end();
        if (counts)
            *counts = written;
    }
    return done;
}

} // namespace JournalExport
