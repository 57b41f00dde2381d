#include "reports/XlsxReportWriter.h"

#include "reports/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <xlsxwriter.h>

namespace {

const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
const QString SheetName = QStringLiteral("Отчёт");
// Edges closer than this (pixels) are one grid line.
constexpr double Snap = 1.0;

// Sorted, near-equal values merged into the first of them.
std::vector<double> edges(std::vector<double> values)
{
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
    const auto it = std::upper_bound(grid.begin(), grid.end(), v + Snap / 2);
    return std::max(0, int(it - grid.begin()) - 1);
}

// The last grid cell an object from `start` to `end` covers.
int lastIndex(const std::vector<double> &grid, int first, double end)
{
    int last = first;
    while (last + 1 < int(grid.size()) && grid[size_t(last) + 1] < end - Snap / 2)
        ++last;
    return last;
}

bool isHorizontal(const ReportItem &item)
{
    return item.kind == ReportItem::Line && std::abs(item.rect.height()) < Snap;
}
bool isVertical(const ReportItem &item)
{
    return item.kind == ReportItem::Line && std::abs(item.rect.width()) < Snap;
}

// The display pattern a number's text shows: its decimals and digit grouping.
QString numberFormat(const QString &text, double number)
{
    QString digits;
    for (QChar c : text)
        if (c.isDigit())
            digits += c;
    int decimals = -1;
    for (int d = 0; d <= 8 && decimals < 0; ++d) {
        QString candidate = QString::number(std::abs(number), 'f', d).remove(QLatin1Char('.'));
        if (candidate == digits || (candidate.startsWith(QLatin1Char('0')) && candidate.mid(1) == digits))
            decimals = d;
    }
    if (decimals < 0)
        return QStringLiteral("General");
    // A separator that is neither the decimal mark nor at the end groups thousands.
    const QString integerPart = decimals > 0 ? text.left(text.lastIndexOf(QRegularExpression(QStringLiteral("[.,]"))))
                                             : text;
    bool grouped = false;
    for (qsizetype i = 1; i + 1 < integerPart.size(); ++i)
        if (!integerPart[i].isDigit() && integerPart[i - 1].isDigit() && integerPart[i + 1].isDigit())
            grouped = true;
    QString pattern = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (decimals > 0)
        pattern += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return pattern;
}

struct Border {
    int sides = 0;
    const ReportFrame *pen = nullptr;
};

struct Cell {
    const ReportItem *item = nullptr;
    int lastRow = -1; // end of the merged range when larger than the cell
    int lastCol = -1;
    Border border;
};

class Sheet {
public:
    Sheet(const PreparedReport &report, lxw_workbook *workbook, lxw_worksheet *sheet)
        : m_report(report), m_workbook(workbook), m_sheet(sheet)
    {
    }

    bool build(QString *error)
    {
        std::vector<double> lefts;
        double right = 0;
        for (const ReportPage &page : m_report.pages)
            for (const ReportItem &item : page.items) {
                if (item.kind == ReportItem::Line && !isHorizontal(item) && !isVertical(item))
                    continue; // slanted lines have no cell form
                const QRectF r = item.rect.normalized();
                lefts.push_back(r.left());
                right = std::max(right, r.right());
            }
        m_columns = edges(lefts);
        if (m_columns.size() > LXW_COL_MAX) {
            *error = QStringLiteral("Отчёт не помещается в лист: слишком много столбцов");
            return false;
        }
        for (size_t c = 0; c < m_columns.size(); ++c) {
            const double end = c + 1 < m_columns.size() ? m_columns[c + 1] : std::max(right, m_columns[c] + 1);
            worksheet_set_column_pixels(m_sheet, lxw_col_t(c), lxw_col_t(c), uint32_t(std::lround(end - m_columns[c])),
                                        nullptr);
        }
        std::vector<lxw_row_t> breaks;
        int base = 0;
        for (const ReportPage &page : m_report.pages) {
            if (base > 0 && breaks.size() < 1023) // the most a sheet can hold
                breaks.push_back(lxw_row_t(base));
            const int rows = layPage(page, base);
            if (rows < 0) {
                *error = QStringLiteral("Отчёт не помещается в лист: больше %1 строк").arg(LXW_ROW_MAX);
                return false;
            }
            base += rows;
        }
        if (!breaks.empty()) {
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(m_sheet, breaks.data());
        }
        return true;
    }

private:
    static qint64 key(int row, int col) { return (qint64(row) << 16) | col; }

    // Lays one page from row `base` on; the number of rows it took, or -1 when
    // they do not fit on a sheet.
    int layPage(const ReportPage &page, int base)
    {
        std::vector<double> tops;
        double bottom = 0;
        for (const ReportItem &item : page.items) {
            if (item.kind == ReportItem::Line && !isHorizontal(item) && !isVertical(item))
                continue;
            const QRectF r = item.rect.normalized();
            tops.push_back(r.top());
            bottom = std::max(bottom, r.bottom());
        }
        const std::vector<double> rows = edges(tops);
        if (rows.empty())
            return 0;
        if (qint64(base) + qint64(rows.size()) > LXW_ROW_MAX)
            return -1;
        for (size_t r = 0; r < rows.size(); ++r) {
            const double end = r + 1 < rows.size() ? rows[r + 1] : std::max(bottom, rows[r] + 1);
            worksheet_set_row_pixels(m_sheet, lxw_row_t(base + int(r)), uint32_t(std::max(1L, std::lround(end - rows[r]))),
                                     nullptr);
        }

        QHash<qint64, Cell> cells;
        QHash<qint64, bool> covered; // cells inside a merged range
        auto addBorder = [&cells](int row, int col, int side, const ReportFrame *pen) {
            Border &b = cells[key(row, col)].border;
            b.sides |= side;
            b.pen = pen;
        };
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

        for (const ReportItem &item : page.items) {
            const ReportItemStyle &style = m_report.styles[size_t(item.style)];
            const QRectF r = item.rect.normalized();
            const int r0 = indexOf(rows, r.top());
            const int c0 = indexOf(m_columns, r.left());
            const int r1 = lastIndex(rows, r0, r.bottom());
            const int c1 = lastIndex(m_columns, c0, r.right());
            if (isHorizontal(item)) {
                // The line lies on the top edge of its row.
                frameRange(r0, c0, r0, c1, ReportFrame::Top, &style.frame);
            } else if (isVertical(item)) {
                frameRange(r0, c0, r1, c0, ReportFrame::Left, &style.frame);
            } else if (item.kind != ReportItem::Line && item.kind != ReportItem::Text) {
                frameRange(r0, c0, r1, c1, ReportFrame::Left | ReportFrame::Right | ReportFrame::Top | ReportFrame::Bottom,
                           &style.frame);
            } else if (item.kind == ReportItem::Text) {
                // Overlapping texts: the first one keeps the cells.
                bool free = true;
                for (int row = r0; row <= r1 && free; ++row)
                    for (int col = c0; col <= c1 && free; ++col)
                        free = !covered.contains(key(row, col)) && !cells.value(key(row, col)).item;
                if (!free)
                    continue;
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
        return int(rows.size());
    }

    // `row` counts within the page, which starts at sheet row `base`.
    void write(int base, int row, int col, const Cell &cell, const Border &border)
    {
        const ReportItem *item = cell.item;
        QString numFormat;
        if (item && item->isNumber)
            numFormat = numberFormat(item->text, item->number);
        lxw_format *format = this->format(item ? item->style : -1, border, numFormat);
        const lxw_row_t r = lxw_row_t(base + row);
        const lxw_col_t c = lxw_col_t(col);
        if (!item) {
            worksheet_write_blank(m_sheet, r, c, format);
            return;
        }
        QString text = item->text;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        const QByteArray utf8 = text.toUtf8();
        if (cell.lastRow != row || cell.lastCol != col)
            worksheet_merge_range(m_sheet, r, c, lxw_row_t(base + cell.lastRow), lxw_col_t(cell.lastCol),
                                  item->isNumber ? "" : utf8.constData(), format);
        if (item->isNumber)
            worksheet_write_number(m_sheet, r, c, item->number, format);
        else if (cell.lastRow == row && cell.lastCol == col)
            worksheet_write_string(m_sheet, r, c, utf8.constData(), format);
    }

    lxw_format *format(int style, const Border &border, const QString &numFormat)
    {
        const QString id = QStringLiteral("%1|%2|%3|%4").arg(style).arg(border.sides).arg(quintptr(border.pen)).arg(numFormat);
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
            if (s.font.color.isValid() && s.font.color != Qt::black)
                format_set_font_color(f, lxw_color_t(s.font.color.rgb() & 0xFFFFFF));
            format_set_align(f, s.hAlign == ReportItemStyle::AlignRight    ? LXW_ALIGN_RIGHT
                                : s.hAlign == ReportItemStyle::AlignCenter ? LXW_ALIGN_CENTER
                                : s.hAlign == ReportItemStyle::AlignBlock  ? LXW_ALIGN_JUSTIFY
                                                                           : LXW_ALIGN_LEFT);
            format_set_align(f, s.vAlign == ReportItemStyle::AlignMiddle   ? LXW_ALIGN_VERTICAL_CENTER
                                : s.vAlign == ReportItemStyle::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                                           : LXW_ALIGN_VERTICAL_TOP);
            if (s.wordWrap)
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
            const uint8_t style = pen.isDouble                   ? LXW_BORDER_DOUBLE
                                : pen.style == Qt::DashLine      ? LXW_BORDER_DASHED
                                : pen.style == Qt::DotLine       ? LXW_BORDER_DOTTED
                                : pen.style == Qt::DashDotLine   ? LXW_BORDER_DASH_DOT
                                : pen.style == Qt::DashDotDotLine ? LXW_BORDER_DASH_DOT_DOT
                                : pen.width >= 3                 ? LXW_BORDER_THICK
                                : pen.width >= 2                 ? LXW_BORDER_MEDIUM
                                                                 : LXW_BORDER_THIN;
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
    lxw_worksheet *m_sheet;
    std::vector<double> m_columns;
    QHash<QString, lxw_format *> m_formats;
};

} // namespace

bool XlsxReportWriter::write(const PreparedReport &report, const QString &path, const QString &title, QString *error)
{
    // The library writes to a path of its own choosing; the result is then put in
    // place all at once.
    QTemporaryDir dir;
    if (!dir.isValid()) {
        if (error)
            *error = ReportFile::failure(path, dir.errorString());
        return false;
    }
    const QByteArray temporary = QFile::encodeName(dir.filePath(QStringLiteral("report.xlsx")));
    lxw_workbook_options options{};
    const QByteArray tmpdir = QFile::encodeName(dir.path());
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    lxw_workbook *workbook = workbook_new_opt(temporary.constData(), &options);
    if (!workbook) {
        if (error)
            *error = ReportFile::failure(path, QStringLiteral("нет памяти"));
        return false;
    }
    const QByteArray sheetName = SheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    if (!report.pages.empty()) {
        const ReportPage &first = report.pages.front();
        const QSizeF mm = first.paperMm;
        const bool landscape = mm.width() > mm.height();
        const QSizeF portrait = landscape ? mm.transposed() : mm;
        const int paper = std::abs(portrait.width() - 297) < 1 && std::abs(portrait.height() - 420) < 1 ? 8
                        : std::abs(portrait.width() - 215.9) < 1 && std::abs(portrait.height() - 279.4) < 1 ? 1
                        : std::abs(portrait.width() - 148) < 1 && std::abs(portrait.height() - 210) < 1 ? 11
                                                                                                       : 9;
        worksheet_set_paper(sheet, uint8_t(paper));
        if (landscape)
            worksheet_set_landscape(sheet);
        const QMarginsF &m = first.marginsMm;
        worksheet_set_margins(sheet, m.left() / 25.4, m.right() / 25.4, m.top() / 25.4, m.bottom() / 25.4);
        // Spreadsheet programs draw columns a little wider than the page's pixels:
        // printed, the columns of a page would spill onto a second sheet of paper.
        worksheet_fit_to_pages(sheet, 1, 0);
    }
    const QByteArray titleText = title.toUtf8();
    const QByteArray author = ProgramName.toUtf8();
    lxw_doc_properties properties{};
    properties.title = const_cast<char *>(titleText.constData());
    properties.author = const_cast<char *>(author.constData());
    properties.comments = const_cast<char *>(author.constData());
    workbook_set_properties(workbook, &properties);

    QString message;
    const bool built = Sheet(report, workbook, sheet).build(&message);
    const lxw_error closed = workbook_close(workbook);
    if (!built || closed != LXW_NO_ERROR) {
        if (error)
            *error = ReportFile::failure(path, built ? QString::fromUtf8(lxw_strerror(closed)) : message);
        return false;
    }
    QFile result(QFile::decodeName(temporary));
    if (!result.open(QIODevice::ReadOnly)) {
        if (error)
            *error = ReportFile::failure(path, result.errorString());
        return false;
    }
    return ReportFile::write(path, result.readAll(), error);
}
