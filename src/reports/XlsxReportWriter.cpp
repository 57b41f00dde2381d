/*
 * Exports a prepared report to an xlsx workbook through libxlsxwriter by turning positions on the
 * page into a cell grid. Column edges are gathered once from the objects of all pages, so every
 * sheet shares one set of columns; each page gets its own rows from the top and bottom edges of
 * its objects. Sheet lays out up to PagesPerSheet pages on one worksheet: texts go into merged
 * cells, lines and frames become cell borders, and pictures float as images, with a page break
 * before each page after the first. write shares the format and PNG caches across sheets, builds
 * the workbook in a scratch file and moves it to the target path only when everything succeeded.
 */
#include "reports/XlsxReportWriter.h"

#include "core/Formats.h"
#include "core/ScratchFile.h"
#include "reports/PageRenderer.h"
#include "reports/ReportFile.h"
#include "reports/TextFit.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace
{

const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
const QString SheetName = QStringLiteral("Отчёт");
// Keeps the number of page breaks on one sheet under the limit noted in write.
constexpr size_t PagesPerSheet = 1000;
// Edges closer than this (pixels) are one grid line.
constexpr double Snap = 1.0;

// Sorted, near-equal values merged into the first of them.
std::vector<double> edges(std::vector<double> values)
{
    // With Snap 1, the values 10, 10.4, 11.5 and 30 give 10, 11.5 and 30. Each value is compared
    // with the last kept one, so the chain 0, 0.6, 1.2 keeps 0 and 1.2.
    std::sort(values.begin(), values.end());
    std::vector<double> out;
    for (double v : values)
        if (out.empty() || v - out.back() >= Snap)
            out.push_back(v);
    return out;
}

// The grid line at or just before `v`.
int indexOf(const std::vector<double> &grid, double v)
{
    // v is raised by half a Snap, so a value just short of a line lands on that line: with grid 0,
    // 20, 40, v 19.7 gives 1. Values before the first line give 0.
    const auto it = std::upper_bound(grid.begin(), grid.end(), v + Snap / 2);
    return std::max(0, int(it - grid.begin()) - 1);
}

// The last grid cell an object from `start` to `end` covers.
int lastIndex(const std::vector<double> &grid, int first, double end)
{
    int last = first;
    // Advances while the next line lies more than half a Snap before `end`. With grid 0, 20, 40,
    // first 0 and end 40 the result is 1, because 40 is not below 39.5.
    while (last + 1 < int(grid.size()) && grid[size_t(last) + 1] < end - Snap / 2)
        ++last;
    return last;
}

bool isHorizontal(const ReportItem &item)
{
    // A line counts as horizontal or vertical when it is thinner than Snap in that direction; any
    // other line is treated as slanted and skipped by the layout.
    return item.kind == ReportItem::Line && std::abs(item.rect.height()) < Snap;
}
bool isVertical(const ReportItem &item)
{
    return item.kind == ReportItem::Line && std::abs(item.rect.width()) < Snap;
}

// The display pattern a number's text shows, its decimals and digit grouping;
// *decimals is set to the decimals shown, or -1 when they cannot be told.
QString numberFormat(const QString &text, double number, int *decimals)
{
    // Only the digits are compared: the number printed at 0 to 8 decimals must match them, with a
    // missing leading zero allowed, as in ",5" for 0.5. For "1 234,50" and 1234.5, the digits
    // 123450 match at 2 decimals and give #,##0.00. With no match the format is General.
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    *decimals = -1;
    for (int d = 0; d <= 8 && *decimals < 0; ++d) {
        QString candidate = QString::number(std::abs(number), 'f', d).remove(QLatin1Char('.'));
        if (candidate == digits || (candidate.startsWith(QLatin1Char('0')) && candidate.mid(1) == digits))
            *decimals = d;
    }
    if (*decimals < 0)
        return QStringLiteral("General");
    // A separator that is neither the decimal mark nor at the end groups thousands.
    static const QRegularExpression decimalMark(QStringLiteral("[.,]"));
    // With no decimals the whole text is scanned, so "1.234" shown for 1234 counts as grouped.
    // Separators at either end never count.
    const QString integerPart = *decimals > 0 ? text.left(text.lastIndexOf(decimalMark)) : text;
    bool grouped = false;
    for (qsizetype i = 1; i + 1 < integerPart.size(); ++i)
        if (!integerPart[i].isDigit() && integerPart[i - 1].isDigit() && integerPart[i + 1].isDigit())
            grouped = true;
    QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (*decimals > 0)
        pattern += QLatin1Char('.') + QString(*decimals, QLatin1Char('0'));
    return pattern;
}

// The value a cell holds: what its text shows, without the float noise of sums
// (829.4 rather than 829.4000000000001).
double shownValue(double number, int decimals)
{
    // With unknown decimals, printing at 15 significant digits and reading back drops the noise.
    // With known decimals the value is rounded at that scale: 2 decimals round on a scale of 100.
    if (decimals < 0)
        return QString::number(number, 'g', 15).toDouble();
    const double scale = std::pow(10.0, decimals);
    return std::round(number * scale) / scale;
}

// A template's date pattern as a spreadsheet date format: "n" is the minute,
// "/" the date separator, "z" milliseconds, quoted text stays literal.
QString dateFormat(const QString &pattern)
{
    QString out;
    // For example, dd/mm/yyyy hh:nn gives dd, the current date separator, mm, the separator again,
    // yyyy hh:mm.
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A quote opens a literal that runs to the matching quote, or to the end when there is
        // none. Double quotes inside are dropped because the literal is wrapped in double quotes
        // again.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const QString literal = pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            out += QLatin1Char('"') + QString(literal).remove(QLatin1Char('"')) + QLatin1Char('"');
            i = end < 0 ? pattern.size() : end;
        } else if (c.toLower() == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (c.toLower() == QLatin1Char('z')) {
            out += QLatin1Char('0');
        } else if (c == QLatin1Char('/')) {
            out += Formats::current().dateSeparator;
        } else if (c.isLetter() || c == QLatin1Char(':') || c == QLatin1Char(' ') || c == QLatin1Char('.')) {
            out += c.toLower();
        } else {
            out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

// Sides are a ReportFrame bit set; pen is the frame of the last object that added a side.
struct Border {
    int sides = 0;
    const ReportFrame *pen = nullptr;
};

// One entry per (row, column) key. An entry can hold only a border, with a null item, when a frame
// or line touches a cell that has no text.
struct Cell {
    const ReportItem *item = nullptr;
    int lastRow = -1; // end of the merged range when larger than the cell
    int lastCol = -1;
    Border border;
};

// Lays pages onto one worksheet. The caches it is given are shared with the other sheets of the
// same workbook.
class Sheet
{
public:
    // Holds references only, so the columns, caches and callback must outlive the Sheet.
    Sheet(const PreparedReport &report, lxw_workbook *workbook, const std::vector<double> &columns,
          QHash<QString, lxw_format *> &formats, QHash<int, QByteArray> &pngs, const PageWritten &pageWritten)
        : m_report(report), m_workbook(workbook), m_columns(columns), m_formats(formats), m_pngs(pngs),
          m_pageWritten(pageWritten)
    {
    }

    // Lays pages [first, end) out on a new sheet named `name`; false with
    // *error set when they do not fit on one.
    bool build(const QString &name, size_t first, size_t end, QString *error)
    {
        const QByteArray sheetName = name.toUtf8();
        m_sheet = workbook_add_worksheet(m_workbook, sheetName.constData());
        if (!m_sheet) {
            *error = QStringLiteral("нет памяти");
            return false;
        }
        // Paper size, orientation and margins come from the first page of the run only.
        setUpPage(m_report.pages[first]);
        // Each column's width is the gap to the next edge, rounded to whole pixels. The last edge
        // only closes the last column.
        for (size_t c = 0; c + 1 < m_columns.size(); ++c) {
            const double end = m_columns[c + 1];
            worksheet_set_column_pixels(m_sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(std::lround(end - m_columns[c])),
                                        nullptr);
        }
        std::vector<lxw_row_t> breaks;
        int base = 0;
        for (size_t p = first; p < end; ++p) {
            // base is the number of rows taken so far, so each later page gets a break at its
            // first row.
            if (base > 0)
                breaks.push_back(lxw_row_t(base));
            const int rows = layPage(m_report.pages[p], base);
            if (rows < 0) {
                *error = QStringLiteral("Отчёт не помещается в лист: больше %1 строк").arg(LXW_ROW_MAX);
                return false;
            }
            base += rows;
            // A callback returning false stops the export after the current page.
            if (m_pageWritten && !m_pageWritten()) {
                *error = QStringLiteral("сохранение остановлено");
                return false;
            }
        }
        if (!breaks.empty()) {
            // The list passed to worksheet_set_h_pagebreaks ends with 0. A single page sets no
            // breaks.
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(m_sheet, breaks.data());
        }
        return true;
    }

private:
    // The row goes in the high bits and the column in the low 16 bits, decoded again in layPage.
    // The LXW_COL_MAX check in write keeps columns within those 16 bits.
    static qint64 key(int row, int col) { return (qint64(row) << 16) | col; }

    void setUpPage(const ReportPage &page)
    {
        const QSizeF mm = page.paperMm;
        const bool landscape = mm.width() > mm.height();
        const QSizeF portrait = landscape ? mm.transposed() : mm;
        // The portrait size is matched within 1 mm against 297×420, 215.9×279.4 and 148×210, each
        // with its own paper code; any other size takes code 9.
        const int paper = std::abs(portrait.width() - 297) < 1 && std::abs(portrait.height() - 420) < 1       ? 8
                          : std::abs(portrait.width() - 215.9) < 1 && std::abs(portrait.height() - 279.4) < 1 ? 1
                          : std::abs(portrait.width() - 148) < 1 && std::abs(portrait.height() - 210) < 1     ? 11
                                                                                                              : 9;
        worksheet_set_paper(m_sheet, uint8_t(paper));
        if (landscape)
            worksheet_set_landscape(m_sheet);
        const QMarginsF &m = page.marginsMm;
        // Margins are converted from millimetres to inches.
        worksheet_set_margins(m_sheet, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);
        // Spreadsheet programs draw columns a little wider than the page's pixels:
        // printed, the columns of a page would spill onto a second sheet of paper.
        worksheet_fit_to_pages(m_sheet, 1, 0);
    }

    // Lays one page from row `base` on; the number of rows it took, or -1 when
    // they do not fit on a sheet. A row runs from one top or bottom edge of the
    // page's objects to the next, so each row is as high as what lies in it;
    // stretches that hold nothing (the blank end of a page) take no row.
    int layPage(const ReportPage &page, int base)
    {
        std::vector<double> ys;
        // Slanted lines add no edge, and horizontal lines add only their top.
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItem::Line && !isHorizontal(item) && !isVertical(item))
                continue; // slanted lines have no cell form
            const QRectF r = item.rect.normalized();
            ys.push_back(r.top());
            if (!isHorizontal(item))
                ys.push_back(r.bottom());
        }
        std::vector<double> grid = edges(ys);
        if (grid.empty())
            return 0;
        // A line on the last edge borders the bottom of the row above it.
        grid.push_back(grid.back() + 1);
        // Grid row i runs from grid[i] to grid[i+1]. It is used when some object spans it; a
        // horizontal line marks only the row whose top it lies on.
        std::vector<bool> used(grid.size() - 1, false);
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItem::Line && !isHorizontal(item) && !isVertical(item))
                continue;
            const QRectF r = item.rect.normalized();
            const int first = indexOf(grid, r.top());
            const int last = isHorizontal(item) ? first : lastIndex(grid, first, r.bottom());
            for (int i = first; i <= last && i < int(used.size()); ++i)
                used[size_t(i)] = true;
        }
        // Unused grid rows get -1 and no sheet row: grid rows used, unused, used map to 0, -1, 1,
        // and rows is 2.
        std::vector<int> rowOf(used.size(), -1);
        int rows = 0;
        for (size_t i = 0; i < used.size(); ++i) {
            if (!used[i])
                continue;
            rowOf[i] = rows++;
        }
        if (qint64(base) + rows > LXW_ROW_MAX)
            return -1;
        for (size_t i = 0; i < used.size(); ++i)
            if (used[i])
                worksheet_set_row(m_sheet, lxw_row_t(base + rowOf[i]), (grid[i + 1] - grid[i]) * 0.75, nullptr);
        // The sheet row of the grid row at or after `i`.
        auto sheetRow = [&](int i) {
            while (i + 1 < int(rowOf.size()) && rowOf[size_t(i)] < 0)
                ++i;
            return std::max(0, rowOf[size_t(i)]);
        };
        // The sheet row of the nearest used grid row at or before i, and never below `first`.
        auto lastSheetRow = [&](int i, int first) {
            while (i > first && rowOf[size_t(i)] < 0)
                --i;
            return std::max(first, rowOf[size_t(i)]);
        };

        QHash<qint64, Cell> cells;
        QHash<qint64, bool> covered; // cells inside a merged range
        // cells[] creates the entry when it is missing. On the same cell a later pen replaces an
        // earlier one, while sides accumulate.
        auto addBorder = [&cells](int row, int col, int side, const ReportFrame *pen) {
            Border &b = cells[key(row, col)].border;
            b.sides |= side;
            b.pen = pen;
        };
        // Sets sides on the outer cells of the range only: Left on column c0 of every row, Right
        // on c1, Top on every column of r0 and Bottom on every column of r1.
        auto frameRange = [&](int r0, int c0, int r1, int c1, int sides, const ReportFrame *pen) {
            for (int r = r0; r <= r1; ++r) {
                if (sides & ReportFrame::Left)
                    addBorder(r, c0, ReportFrame::Left, pen);
                if (sides & ReportFrame::Right)
                    addBorder(r, c1, ReportFrame::Right, pen);
            }
            for (int c = c0; c <= c1; ++c) {
                if (sides & ReportFrame::Top)
                    addBorder(r0, c, ReportFrame::Top, pen);
                if (sides & ReportFrame::Bottom)
                    addBorder(r1, c, ReportFrame::Bottom, pen);
            }
        };

        // Each object's rectangle is mapped to sheet rows r0..r1 and columns c0..c1. The order of
        // page.items decides which text keeps contested cells and which pen a cell ends with.
        for (const ReportItem &item : page.items) {
            const ReportItemStyle &style = m_report.styles[size_t(item.style)];
            const QRectF r = item.rect.normalized();
            const int g0 = indexOf(grid, r.top());
            const int r0 = sheetRow(g0);
            const int c0 = indexOf(m_columns, r.left());
            const int r1 = lastSheetRow(lastIndex(grid, g0, r.bottom()), r0);
            const int c1 = lastIndex(m_columns, c0, r.right());
            if (isHorizontal(item)) {
                // The line lies on the top edge of its row.
                frameRange(r0, c0, r0, c1, ReportFrame::Top, &style.frame);
            } else if (isVertical(item)) {
                // A vertical line becomes the left border of the column it lies on.
                frameRange(r0, c0, r1, c0, ReportFrame::Left, &style.frame);
            } else if (item.kind == ReportItem::Picture) {
                frameRange(r0, c0, r1, c1, style.frame.sides, &style.frame);
                insertPicture(lxw_row_t(base + r0), lxw_col_t(c0), QPointF(m_columns[size_t(c0)], grid[size_t(g0)]),
                              item, style);
            } else if (item.kind != ReportItem::Line && item.kind != ReportItem::Text) {
                frameRange(r0, c0, r1, c1,
                           ReportFrame::Left | ReportFrame::Right | ReportFrame::Top | ReportFrame::Bottom,
                           &style.frame);
            } else if (item.kind == ReportItem::Text) {
                // Overlapping texts: the first one keeps the cells.
                bool free = true;
                for (int row = r0; row <= r1 && free; ++row)
                    for (int col = c0; col <= c1 && free; ++col)
                        free = !covered.contains(key(row, col)) && !cells.value(key(row, col)).item;
                if (!free)
                    continue;
                // The entry may already exist with borders from earlier objects; the text takes it
                // over.
                Cell &cell = cells[key(r0, c0)];
                cell.item = &item;
                cell.lastRow = r1;
                cell.lastCol = c1;
                for (int row = r0; row <= r1; ++row)
                    for (int col = c0; col <= c1; ++col)
                        if (row != r0 || col != c0)
                            covered.insert(key(row, col), true);
                frameRange(r0, c0, r1, c1, style.frame.sides, &style.frame);
            }
        }

        // Text cells and border-only cells are written once each, in hash order. Each text cell
        // gathers the sides of every cell in its range, and keeps its own pen or else the first
        // pen found, because one format covers the whole merged range.
        for (auto it = cells.begin(); it != cells.end(); ++it) {
            const int row = int(it.key() >> 16);
            const int col = int(it.key() & 0xFFFF);
            const Cell &cell = it.value();
            if (!cell.item && covered.contains(it.key()))
                continue; // the merged range carries its own borders
            Border border = cell.border;
            if (cell.item)
                for (int r = row; r <= cell.lastRow; ++r)
                    for (int c = col; c <= cell.lastCol; ++c) {
                        const Border &b = cells.value(key(r, c)).border;
                        border.sides |= b.sides;
                        if (!border.pen)
                            border.pen = b.pen;
                    }
            write(base, row, col, cell, border);
        }
        return rows;
    }

    // A picture floats over the cells from (row, col), whose top-left corner
    // lies at `corner` on the page, at the place and size it is drawn at there.
    void insertPicture(lxw_row_t row, lxw_col_t col, QPointF corner, const ReportItem &item,
                       const ReportItemStyle &style)
    {
        if (style.picture < 0 || size_t(style.picture) >= m_report.pictures.size())
            return;
        const QImage &image = m_report.pictures[size_t(style.picture)];
        // A missing or null picture adds neither an image nor an error; its frame was already
        // added.
        if (image.isNull())
            return;
        const QRectF target = PageRenderer::pictureArea(item.rect, style, image.size());
        auto png = m_pngs.find(style.picture);
        // Each picture index is encoded to PNG once and the bytes are reused. The buffer passed to
        // libxlsxwriter points into m_pngs, which keeps it until the workbook is closed.
        if (png == m_pngs.end()) {
            // At 96 dots per inch a picture's pixels are the page's pixels.
            QImage at96 = image;
            at96.setDotsPerMeterX(3780);
            at96.setDotsPerMeterY(3780);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            at96.save(&buffer, "PNG");
            png = m_pngs.insert(style.picture, bytes);
        }
        lxw_image_options options{};
        // Offsets place the drawn area relative to the cell corner. Scales map image pixels to
        // drawn pixels: a 200-pixel image drawn 100 wide gets an x_scale of 0.5.
        options.x_offset = int32_t(std::lround(target.left() - corner.x()));
        options.y_offset = int32_t(std::lround(target.top() - corner.y()));
        options.x_scale = target.width() / image.width();
        options.y_scale = target.height() / image.height();
        worksheet_insert_image_buffer_opt(m_sheet, row, col, reinterpret_cast<const unsigned char *>(png->constData()),
                                          size_t(png->size()), &options);
    }

    // `row` counts within the page, which starts at sheet row `base`.
    void write(int base, int row, int col, const Cell &cell, const Border &border)
    {
        const ReportItem *item = cell.item;
        QString numFormat;
        double value = 0;
        // Numbers and dates become cell values with a number format; any other text is written as
        // a string.
        if (item && item->value == ReportItem::Number) {
            int decimals = -1;
            numFormat = numberFormat(item->text, item->number, &decimals);
            value = shownValue(item->number, decimals);
        } else if (item && item->value == ReportItem::Date) {
            numFormat = dateFormat(m_report.styles[size_t(item->style)].datePattern);
            value = item->number;
        }
        // One-line texts shrink to their cells, as they are narrowed on the page.
        const bool shrink = item && TextFit::isOneLine(item->text, m_report.styles[size_t(item->style)]);
        lxw_format *format = this->format(item ? item->style : -1, border, numFormat, shrink);
        const lxw_row_t r = lxw_row_t(base + row);
        const lxw_col_t c = lxw_col_t(col);
        if (!item) {
            worksheet_write_blank(m_sheet, r, c, format);
            return;
        }
        const bool hasValue = item->value != ReportItem::NoValue;
        QString text = item->text;
        // CR LF becomes LF so line breaks inside a cell show as one break.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QByteArray utf8 = text.toUtf8();
        // A merged range receives its text through worksheet_merge_range, or an empty string when
        // a value goes into its top-left cell next.
        if (cell.lastRow != row || cell.lastCol != col)
            worksheet_merge_range(m_sheet, r, c, lxw_row_t(base + cell.lastRow), lxw_col_t(cell.lastCol),
                                  hasValue ? "" : utf8.constData(), format);
        if (hasValue)
            worksheet_write_number(m_sheet, r, c, value, format);
        else if (cell.lastRow == row && cell.lastCol == col)
            worksheet_write_string(m_sheet, r, c, utf8.constData(), format);
    }

    lxw_format *format(int style, const Border &border, const QString &numFormat, bool shrink)
    {
        // Keyed by style, sides, pen address, number format and shrink, so cells that agree on all
        // of them share one workbook format. Style -1 is a blank cell with borders only.
        const QString id = QStringLiteral("%1|%2|%3|%4|%5")
                               .arg(style)
                               .arg(border.sides)
                               .arg(quintptr(border.pen))
                               .arg(numFormat)
                               .arg(shrink);
        if (lxw_format *f = m_formats.value(id))
            return f;
        lxw_format *f = workbook_add_format(m_workbook);
        m_formats.insert(id, f);
        if (style >= 0) {
            const ReportItemStyle &s = m_report.styles[size_t(style)];
            const QByteArray family = s.font.family.toUtf8();
            format_set_font_name(f, family.constData());
            format_set_font_size(f, s.font.pointSize);
            if (s.font.bold)
                format_set_bold(f);
            if (s.font.italic)
                format_set_italic(f);
            if (s.font.underline)
                format_set_underline(f, LXW_UNDERLINE_SINGLE);
            if (s.font.strikeOut)
                format_set_font_strikeout(f);
            // Black and invalid colors are left as the default. Masking with 0xFFFFFF drops alpha.
            if (s.font.color.isValid() && s.font.color != Qt::black)
                format_set_font_color(f, lxw_color_t(s.font.color.rgb() & 0xFFFFFF));
            format_set_align(f, s.hAlign == ReportItemStyle::AlignRight    ? LXW_ALIGN_RIGHT
                                : s.hAlign == ReportItemStyle::AlignCenter ? LXW_ALIGN_CENTER
                                : s.hAlign == ReportItemStyle::AlignBlock  ? LXW_ALIGN_JUSTIFY
                                                                           : LXW_ALIGN_LEFT);
            format_set_align(f, s.vAlign == ReportItemStyle::AlignMiddle   ? LXW_ALIGN_VERTICAL_CENTER
                                : s.vAlign == ReportItemStyle::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                           : LXW_ALIGN_VERTICAL_TOP);
            // Shrink takes precedence over wrap; a cell gets at most one of them.
            if (shrink)
                format_set_shrink(f);
            else if (s.wordWrap)
                format_set_text_wrap(f);
            if (s.fill.isValid()) {
                format_set_pattern(f, LXW_PATTERN_SOLID);
                format_set_bg_color(f, lxw_color_t(s.fill.rgb() & 0xFFFFFF));
            }
        }
        if (!numFormat.isEmpty()) {
            const QByteArray pattern = numFormat.toUtf8();
            format_set_num_format(f, pattern.constData());
        }
        if (border.sides && border.pen) {
            const ReportFrame &pen = *border.pen;
            // Double and dashed styles take precedence over width: width 3 and up is thick, 2 is
            // medium, and anything else is thin.
            const uint8_t style = pen.isDouble                      ? LXW_BORDER_DOUBLE
                                  : pen.style == Qt::DashLine       ? LXW_BORDER_DASHED
                                  : pen.style == Qt::DotLine        ? LXW_BORDER_DOTTED
                                  : pen.style == Qt::DashDotLine    ? LXW_BORDER_DASH_DOT
                                  : pen.style == Qt::DashDotDotLine ? LXW_BORDER_DASH_DOT_DOT
                                  : pen.width >= 3                  ? LXW_BORDER_THICK
                                  : pen.width >= 2                  ? LXW_BORDER_MEDIUM
                                                                    : LXW_BORDER_THIN;
            // An invalid pen color is drawn as black.
            const lxw_color_t color = lxw_color_t((pen.color.isValid() ? pen.color.rgb() : 0) & 0xFFFFFF);
            if (border.sides & ReportFrame::Left) {
                format_set_left(f, style);
                format_set_left_color(f, color);
            }
            if (border.sides & ReportFrame::Right) {
                format_set_right(f, style);
                format_set_right_color(f, color);
            }
            if (border.sides & ReportFrame::Top) {
                format_set_top(f, style);
                format_set_top_color(f, color);
            }
            if (border.sides & ReportFrame::Bottom) {
                format_set_bottom(f, style);
                format_set_bottom_color(f, color);
            }
        }
        return f;
    }

    const PreparedReport &m_report;
    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet = nullptr;
    const std::vector<double> &m_columns;
    QHash<QString, lxw_format *> &m_formats;
    QHash<int, QByteArray> &m_pngs; // kept until the workbook is written
    const PageWritten &m_pageWritten;
};

// The column edges of all pages: the distinct left edges of their objects,
// closed by the rightmost edge.
std::vector<double> columnsOf(const PreparedReport &report)
{
    // For example, lefts 0, 50 and 50.3 with a right edge of 120 give 0, 50 and 120. The right
    // edge is added only when it lies more than a Snap past the last left, so every column has
    // some width.
    std::vector<double> lefts;
    double right = 0;
    for (const ReportPage &page : report.pages)
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItem::Line && !isHorizontal(item) && !isVertical(item))
                continue;
            const QRectF r = item.rect.normalized();
            lefts.push_back(r.left());
            right = std::max(right, r.right());
        }
    std::vector<double> columns = edges(lefts);
    if (!columns.empty() && right > columns.back() + Snap)
        columns.push_back(right);
    return columns;
}

} // namespace

bool XlsxReportWriter::write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                             const PageWritten &pageWritten)
{
    // The workbook is built in a scratch file and replaces `path` only when all steps succeed.
    // Each failure fills *error, when it is given, through ReportFile::failure and returns false.
    const ScratchFile scratch(QStringLiteral("report.xlsx"));
    if (!scratch.isValid()) {
        if (error)
            *error = ReportFile::failure(path, QStringLiteral("не удалось создать временную папку\n") +
                                                   scratch.errorString());
        return false;
    }
    lxw_workbook_options options{};
    const QByteArray tmpdir = scratch.folder();
    // libxlsxwriter's temporary files go into the scratch folder.
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(scratch.path().constData(), &options);
    if (!workbook) {
        if (error)
            *error = ReportFile::failure(path, scratch.buildFailure(QStringLiteral("workbook_new_opt")));
        return false;
    }
    // The byte arrays stay in scope while workbook_set_properties reads their pointers.
    const QByteArray titleText = title.toUtf8();
    const QByteArray author = ProgramName.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(titleText.constData());
    properties.author = const_cast<char *>(author.constData());
    properties.comments = const_cast<char *>(author.constData());
    workbook_set_properties(workbook, &properties);

    // A sheet keeps at most 1,023 page breaks: longer reports go on over
    // further sheets, each of whole pages, so that every page break is kept.
    QString message;
    bool built = true;
    const std::vector<double> columns = columnsOf(report);
    if (columns.size() > LXW_COL_MAX) {
        message = QStringLiteral("Отчёт не помещается в лист: слишком много столбцов");
        built = false;
    }
    QHash<QString, lxw_format *> formats;
    QHash<int, QByteArray> pngs;
    // A report with no pages still gets one empty sheet.
    if (built && report.pages.empty())
        built = workbook_add_worksheet(workbook, SheetName.toUtf8().constData()) != nullptr;
    for (size_t first = 0; built && first < report.pages.size(); first += PagesPerSheet) {
        const size_t number = first / PagesPerSheet + 1;
        // The first sheet takes the plain name, and later ones add " (2)", " (3)" and so on.
        const QString name = number == 1 ? SheetName : QStringLiteral("%1 (%2)").arg(SheetName).arg(number);
        built = Sheet(report, workbook, columns, formats, pngs, pageWritten)
                    .build(name, first, std::min(report.pages.size(), first + PagesPerSheet), &message);
    }
    // workbook_close runs even after a failed build, since it also releases the workbook.
    const lxw_error closed = workbook_close(workbook);
    if (!built || closed != LXW_NO_ERROR) {
        if (error)
            *error = ReportFile::failure(path, built ? scratch.buildFailure(QString::fromUtf8(lxw_strerror(closed)))
                                                     : message);
        return false;
    }
    QString why;
    // Replacing the target is the last step, so a failure up to this point leaves an existing file
    // at `path` untouched.
    if (scratch.replace(path, &why))
        return true;
    if (error)
        *error = ReportFile::failure(path, why);
    return false;
}
