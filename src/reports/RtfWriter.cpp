#include "reports/RtfWriter.h"

#include "reports/PageRenderer.h"
#include "reports/ReportFile.h"
#include "reports/TextFit.h"

#include <QBuffer>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>

namespace
{

const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
constexpr double TwipsPerPixel = 15; // 1440 twips per inch, 96 pixels per inch
constexpr double TwipsPerMm = 1440 / 25.4;
// Office suites measure texts a little wider than the page renderer: a one-line
// text keeps this much room to spare there, or it would wrap inside its word.
constexpr double OfficeSpare = 0.95;
// The paragraphs that open a page (a section starting with a table loses its
// page settings in some office suites) and close a page, a header or a footer:
// one pixel high.
const QByteArray ThinParagraph = "\\pard\\plain\\fs2\\sl-15\\slmult0";
constexpr int ThinTwips = 15;
// Line height of a font in office suites, in font sizes.
constexpr double LineSpacing = 1.15;

int twips(double px)
{
    return int(std::lround(px * TwipsPerPixel));
}

int mmTwips(double mm)
{
    return int(std::lround(mm * TwipsPerMm));
}

QByteArray number(int n)
{
    return QByteArray::number(n);
}

// The code page 1251 byte of each character that has one, 0 for the others.
const std::array<uchar, 0x10000> &codePage()
{
    static const std::array<uchar, 0x10000> table = [] {
        std::array<uchar, 0x10000> t{};
        QStringDecoder decoder("windows-1251");
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = char(b);
            const QString c = decoder.decode(QByteArrayView(&byte, 1));
            if (c.size() == 1 && c[0] != QChar::ReplacementCharacter)
                t[c[0].unicode()] = uchar(b);
        }
        return t;
    }();
    return table;
}

// RTF is 7-bit: Cyrillic goes as \'xx of the document's code page 1251, other
// characters past ASCII as \uN? (N a signed 16-bit unit).
void appendEscaped(QByteArray &out, const QString &text)
{
    static const char hex[] = "0123456789abcdef";
    const std::array<uchar, 0x10000> &cp = codePage();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == u'\n' || c == u'\r') {
            out += "\\line ";
        } else if (c == u'\u00A0') {
            out += "\\~"; // a no-break space: numbers are never split
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            continue;
        } else if (c < 0x80) {
            out += char(c);
        } else if (const uchar b = cp[c]) {
            const char escape[4] = {'\\', '\'', hex[b >> 4], hex[b & 15]};
            out.append(escape, 4);
        } else {
            out += "\\u" + number(int(qint16(c))) + '?';
        }
    }
}

QByteArray escaped(const QString &text)
{
    QByteArray out;
    appendEscaped(out, text);
    return out;
}

// One table row: memos of equal top and height, side by side.
struct Row {
    double top = 0, bottom = 0;
    std::vector<const ReportItem *> cells; // by left edge, none overlapping
    const ReportItem *rule = nullptr;      // or a horizontal line drawn as the row's top border
};

class Document
{
public:
    Document(const PreparedReport &report, const QString &title, const PageWritten &pageWritten)
        : m_report(report), m_title(title), m_pageWritten(pageWritten), m_fit(report.styles)
    {
    }

    // Empty when stopped.
    QByteArray build()
    {
        QByteArray body;
        for (size_t i = 0; i < m_report.pages.size(); ++i) {
            section(body, m_report.pages[i], i + 1 == m_report.pages.size());
            if (m_pageWritten && !m_pageWritten())
                return {};
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int f = 0; f < m_fonts.size(); ++f)
            out += "{\\f" + number(f) + "\\fnil\\fcharset204 " + escaped(m_fonts[f]) + ";}";
        out += "}\n{\\colortbl;";
        for (const QColor &c : m_colors)
            out += "\\red" + number(c.red()) + "\\green" + number(c.green()) + "\\blue" + number(c.blue()) + ';';
        out += "}\n{\\*\\generator " + escaped(ProgramName) + ";}\n{\\info{\\title " + escaped(m_title) +
               "}{\\author " + escaped(ProgramName) + "}{\\operator " + escaped(ProgramName) + "}}\n";
        if (!m_report.pages.empty()) {
            const ReportPage &first = m_report.pages.front();
            out += "\\paperw" + number(mmTwips(first.paperMm.width())) + "\\paperh" +
                   number(mmTwips(first.paperMm.height()));
            if (first.paperMm.width() > first.paperMm.height())
                out += "\\landscape";
        }
        out += "\\viewkind1\n";
        out.reserve(out.size() + body.size() + 4);
        out += body;
        out += "}\n";
        return out;
    }

private:
    // What the last paragraph and characters were given, so that each cell
    // writes only what changes.
    struct State {
        int align = -1, spaceBefore = -1, font = -1, size = -1, color = -1, scale = -1;
        int bold = -1, italic = -1, underline = -1, strike = -1;
    };

    int fontIndex(const QString &family)
    {
        qsizetype i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts << family;
            i = m_fonts.size() - 1;
        }
        return int(i);
    }

    int colorIndex(const QColor &color)
    {
        const QColor c = color.isValid() ? color : QColor(Qt::black);
        for (int i = 0; i < m_colors.size(); ++i)
            if (m_colors[i].rgb() == c.rgb())
                return i + 1; // index 0 is the automatic colour
        m_colors << c;
        return int(m_colors.size());
    }

    // One report page, one section: page headers and footers go into the
    // section's header and footer where they lie at the top and the bottom of
    // the page; everything else flows as table rows from the top margin down.
    void section(QByteArray &out, const ReportPage &page, bool last)
    {
        std::vector<const ReportItem *> header, footer, body;
        for (const ReportItem &item : page.items)
            (item.region == ReportItem::PageHeader   ? header
             : item.region == ReportItem::PageFooter ? footer
                                                     : body)
                .push_back(&item);
        const double paperHeight = page.paperMm.height() * ReportPixelsPerMm;
        const auto [headerTop, headerBottom] = extent(header);
        const auto [footerTop, footerBottom] = extent(footer);
        const auto [bodyTop, bodyBottom] = extent(body);
        // A page header below the report title is part of the body's flow.
        if (!header.empty() && !body.empty() && headerTop > bodyTop) {
            body.insert(body.end(), header.begin(), header.end());
            header.clear();
        }
        if (!footer.empty() && !body.empty() && footerTop < bodyBottom) {
            body.insert(body.end(), footer.begin(), footer.end());
            footer.clear();
        }
        const double marginTop = header.empty() ? page.marginsMm.top() * ReportPixelsPerMm : headerBottom;
        const double marginBottom =
            footer.empty() ? page.marginsMm.bottom() * ReportPixelsPerMm : paperHeight - footerTop;
        const QMarginsF &m = page.marginsMm;
        // The opening paragraph takes the pixel above the body's rows.
        out += "\\sectd\\sbkpage\\pgwsxn" + number(mmTwips(page.paperMm.width())) + "\\pghsxn" +
               number(mmTwips(page.paperMm.height())) + "\\marglsxn" + number(mmTwips(m.left())) + "\\margrsxn" +
               number(mmTwips(m.right())) + "\\margtsxn" + number(std::max(0, twips(marginTop) - ThinTwips)) +
               "\\margbsxn" + number(twips(marginBottom));
        if (page.paperMm.width() > page.paperMm.height())
            out += "\\lndscpsxn";
        // The header's rows and closing paragraph end above the body's opening
        // paragraph, the footer's rows where the page footer ends.
        if (!header.empty())
            out += "\\headery" + number(std::max(0, twips(headerTop) - 2 * ThinTwips));
        if (!footer.empty())
            out += "\\footery" + number(std::max(0, twips(paperHeight - footerBottom) - ThinTwips));
        out += '\n';
        const double left = m.left() * ReportPixelsPerMm;
        // A section without a header or footer of its own shows the one before:
        // one like it is left out, none at all is written empty.
        QByteArray part;
        if (!header.empty())
            flow(part, header, headerTop, left, -1);
        if (part != m_header) {
            out += "{\\header " + part + ThinParagraph + "\\par}\n";
            m_header = part;
        }
        part.clear();
        if (!footer.empty())
            flow(part, footer, footerTop, left, -1);
        if (part != m_footer) {
            out += "{\\footer " + part + ThinParagraph + "\\par}\n";
            m_footer = part;
        }
        // The rows and the closing paragraph must stay on the page whatever
        // rounding gave: the room of the page in twips.
        const int room = twips(paperHeight - marginBottom) - twips(marginTop) - ThinTwips;
        out += ThinParagraph + "\\par\n";
        flow(out, body, marginTop, left, room);
        out += ThinParagraph + (last ? "\\par\n" : "\\sect\n");
    }

    static std::pair<double, double> extent(const std::vector<const ReportItem *> &items)
    {
        double top = 1e9, bottom = -1e9;
        for (const ReportItem *item : items) {
            const QRectF r = item->rect.normalized();
            top = std::min(top, r.top());
            bottom = std::max(bottom, r.bottom());
        }
        return {top, bottom};
    }

    static bool isHorizontal(const ReportItem &item)
    {
        return item.kind == ReportItem::Line && std::abs(item.rect.height()) < 0.5;
    }

    // Lays items out as table rows from `top` down; what no row can hold (texts
    // overlapping others, vertical lines, shapes) becomes positioned frames.
    // `room` (twips, or -1) is the most the rows may take.
    void flow(QByteArray &out, const std::vector<const ReportItem *> &items, double top, double left, int room)
    {
        std::vector<const ReportItem *> texts, frames;
        std::vector<Row> rows;
        for (const ReportItem *item : items) {
            if (item->kind == ReportItem::Text)
                texts.push_back(item);
            else if (isHorizontal(*item))
                rows.push_back(Row{item->rect.top(), item->rect.top() + 1, {}, item});
            else
                frames.push_back(item);
        }
        std::sort(texts.begin(), texts.end(), [](const ReportItem *a, const ReportItem *b) {
            return a->rect.top() < b->rect.top() - 0.25 ||
                   (std::abs(a->rect.top() - b->rect.top()) <= 0.25 && a->rect.left() < b->rect.left());
        });
        for (const ReportItem *item : texts) {
            const QRectF &r = item->rect;
            Row *row = nullptr;
            for (auto it = rows.rbegin(); it != rows.rend() && !row; ++it)
                if (!it->rule && std::abs(it->top - r.top()) <= 0.25 && std::abs(it->bottom - r.bottom()) <= 0.25)
                    row = &*it;
            if (row && r.left() < row->cells.back()->rect.right() - 0.5) {
                frames.push_back(item);
                continue;
            }
            if (!row) {
                rows.push_back(Row{r.top(), r.bottom(), {}, nullptr});
                row = &rows.back();
            }
            row->cells.push_back(item);
        }
        std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.top < b.top; });

        m_state = State();
        m_previousBottoms.clear();
        int y = twips(top);
        int used = 0;
        QByteArray rowsOut;
        std::vector<std::pair<qsizetype, int>> heights; // where each row's height was written
        for (Row &row : rows) {
            int rowTop = twips(row.top);
            if (rowTop < y - 2 * int(TwipsPerPixel)) {
                // It overlaps the rows above.
                if (row.rule)
                    frames.push_back(row.rule);
                frames.insert(frames.end(), row.cells.begin(), row.cells.end());
                continue;
            }
            rowTop = std::max(rowTop, y);
            if (rowTop > y) {
                heights.emplace_back(rowsOut.size(), rowTop - y);
                spacer(rowsOut, rowTop - y);
                used += rowTop - y;
            }
            const int height = std::max(ThinTwips, twips(row.bottom) - rowTop);
            heights.emplace_back(rowsOut.size(), height);
            if (row.rule)
                ruleRow(rowsOut, *row.rule, height, left);
            else
                tableRow(rowsOut, row, height, left);
            used += height;
            y = rowTop + height;
        }
        // Rounding may have left the rows a little taller than the page: the
        // tallest row gives up the difference, never the page its last line.
        if (room >= 0 && used > room && !heights.empty()) {
            auto tallest = std::max_element(heights.begin(), heights.end(),
                                            [](const auto &a, const auto &b) { return a.second < b.second; });
            const QByteArray was = "\\trrh-" + number(tallest->second);
            const QByteArray now = "\\trrh-" + number(std::max(ThinTwips, tallest->second - (used - room)));
            const qsizetype at = rowsOut.indexOf(was, tallest->first);
            if (at >= 0)
                rowsOut.replace(at, was.size(), now);
        }
        out += rowsOut;
        for (const ReportItem *item : frames)
            frame(out, *item);
    }

    void spacer(QByteArray &out, int height)
    {
        out += "\\trowd\\trrh-" + number(height) + "\\cellx150";
        emptyCell(out);
        out += "\\row\n";
        m_previousBottoms.clear();
    }

    // Paragraph settings carry over from cell to cell and row to row: a
    // table paragraph is begun once per run of rows.
    void beginCell(QByteArray &out)
    {
        if (m_state.align < 0) {
            out += "\\pard\\intbl";
            m_state.spaceBefore = 0;
            m_state.align = 0;
        }
    }

    void emptyCell(QByteArray &out)
    {
        beginCell(out);
        out += "\\cell";
    }

    QByteArray border(const ReportFrame &pen)
    {
        QByteArray b = pen.isDouble                      ? "\\brdrdb"
                       : pen.style == Qt::DashLine       ? "\\brdrdash"
                       : pen.style == Qt::DotLine        ? "\\brdrdot"
                       : pen.style == Qt::DashDotLine    ? "\\brdrdashd"
                       : pen.style == Qt::DashDotDotLine ? "\\brdrdashdd"
                                                         : "\\brdrs";
        b += "\\brdrw" + number(std::clamp(twips(pen.width), 1, 75));
        if (pen.color.isValid() && pen.color.rgb() != QColor(Qt::black).rgb())
            b += "\\brdrcf" + number(colorIndex(pen.color));
        return b;
    }

    void ruleRow(QByteArray &out, const ReportItem &line, int height, double left)
    {
        const QRectF r = line.rect.normalized();
        out += "\\trowd\\trleft" + number(twips(r.left() - left)) + "\\trrh-" + number(height) + "\\clbrdrt" +
               border(m_report.styles[size_t(line.style)].frame) + "\\cellx" + number(twips(r.right() - left));
        emptyCell(out);
        out += "\\row\n";
        m_previousBottoms.clear();
    }

    void tableRow(QByteArray &out, const Row &row, int height, double left)
    {
        const ReportItemStyle &firstStyle = m_report.styles[size_t(row.cells.front()->style)];
        out += "\\trowd\\trgaph" + number(twips(firstStyle.gapX));
        const int rowLeft = twips(row.cells.front()->rect.left() - left);
        if (rowLeft != 0)
            out += "\\trleft" + number(rowLeft);
        out += "\\trrh-" + number(height);
        // Borders shared by neighbours are written once: a cell leaves out its
        // left side when the cell before has a right one, its top when the row
        // just above has a bottom one over it.
        std::vector<std::pair<int, int>> bottoms;
        std::vector<const ReportItem *> cells; // with nullptr for the gaps
        int x = rowLeft;
        bool rightBefore = false;
        for (const ReportItem *item : row.cells) {
            const int cellLeft = twips(item->rect.left() - left);
            const int cellRight = twips(item->rect.right() - left);
            if (cellLeft > x) {
                out += "\\cellx" + number(cellLeft);
                cells.push_back(nullptr);
                rightBefore = false;
            }
            const ReportItemStyle &style = m_report.styles[size_t(item->style)];
            const ReportFrame &f = style.frame;
            if (f.sides) {
                const QByteArray pen = border(f);
                const bool coveredAbove = std::find(m_previousBottoms.begin(), m_previousBottoms.end(),
                                                    std::make_pair(cellLeft, cellRight)) != m_previousBottoms.end();
                if ((f.sides & ReportFrame::Top) && !coveredAbove)
                    out += "\\clbrdrt" + pen;
                if ((f.sides & ReportFrame::Left) && !rightBefore)
                    out += "\\clbrdrl" + pen;
                if (f.sides & ReportFrame::Bottom) {
                    out += "\\clbrdrb" + pen;
                    bottoms.emplace_back(cellLeft, cellRight);
                }
                if (f.sides & ReportFrame::Right)
                    out += "\\clbrdrr" + pen;
            }
            rightBefore = f.sides & ReportFrame::Right;
            if (style.fill.isValid())
                out += "\\clcbpat" + number(colorIndex(style.fill));
            out += "\\cellx" + number(std::max(cellRight, cellLeft + 1));
            cells.push_back(item);
            x = std::max(cellRight, cellLeft + 1);
        }
        m_previousBottoms = std::move(bottoms);
        for (const ReportItem *item : cells) {
            beginCell(out);
            if (item)
                cellText(out, *item, height);
            out += "\\cell";
        }
        out += "\\row\n";
    }

    // The paragraph and character settings of a cell that differ from the
    // cell before, then its text.
    void cellText(QByteArray &out, const ReportItem &item, int rowHeight)
    {
        const ReportItemStyle &style = m_report.styles[size_t(item.style)];
        const ReportFont &font = style.font;
        const int size = std::max(2, int(std::lround(font.pointSize * 2)));
        auto set = [&out](int &current, int wanted, const QByteArray &word) {
            if (current != wanted) {
                out += word;
                current = wanted;
            }
        };
        const int align = int(style.hAlign);
        if (m_state.align != align) {
            static const char *const words[] = {"\\ql", "\\qr", "\\qc", "\\qj"};
            out += words[align];
            m_state.align = align;
        }
        // Vertical placement as space before the paragraph: cheaper than a
        // cell setting, and it carries over to the cells that follow.
        const int lines = int(item.text.count(QLatin1Char('\n'))) + 1;
        const int textHeight = int(std::lround(lines * font.pointSize * 20 * LineSpacing));
        const int gap = twips(style.gapY);
        const int free = rowHeight - 2 * gap - textHeight;
        const int before = free <= 0                                      ? 0
                           : style.vAlign == ReportItemStyle::AlignMiddle ? gap + free / 2
                           : style.vAlign == ReportItemStyle::AlignBottom ? gap + free
                                                                          : gap;
        set(m_state.spaceBefore, before, "\\sb" + number(before));
        set(m_state.font, fontIndex(font.family), "\\f" + number(fontIndex(font.family)));
        set(m_state.size, size, "\\fs" + number(size));
        set(m_state.color, colorIndex(font.color), "\\cf" + number(colorIndex(font.color)));
        set(m_state.bold, font.bold, font.bold ? "\\b" : "\\b0");
        set(m_state.italic, font.italic, font.italic ? "\\i" : "\\i0");
        set(m_state.underline, font.underline, font.underline ? "\\ul" : "\\ulnone");
        set(m_state.strike, font.strikeOut, font.strikeOut ? "\\strike" : "\\strike0");
        const int scale = textScale(item);
        set(m_state.scale, scale, "\\charscalex" + number(scale));
        out += ' ';
        appendEscaped(out, item.text);
    }

    // Percent of the natural width a text is set in: a one-line text, or the
    // widest word of a wrapping one, that does not fit is condensed.
    int textScale(const ReportItem &item)
    {
        const double ratio = m_fit.ratio(item);
        if (ratio * OfficeSpare >= 1)
            return 100;
        return std::max(1, int(std::floor(ratio * OfficeSpare * 100)));
    }

    // A picture as PNG in hex, once per picture of the report.
    const QByteArray &pictureHex(int picture)
    {
        auto it = m_pictures.find(picture);
        if (it == m_pictures.end()) {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            m_report.pictures[size_t(picture)].save(&buffer, "PNG");
            it = m_pictures.insert(picture, png.toHex());
        }
        return *it;
    }

    // A picture in a positioned frame of the size it is drawn at on the page.
    void picture(QByteArray &out, const ReportItem &item, const ReportItemStyle &style)
    {
        const QImage &image = m_report.pictures[size_t(style.picture)];
        const QRectF target = PageRenderer::pictureArea(item.rect, style, image.size());
        out += "{\\pard\\plain\\phpg\\posx" + number(twips(target.left())) + "\\pvpg\\posy" +
               number(twips(target.top())) + "\\absw" + number(std::max(1, twips(target.width()))) + "\\absh-" +
               number(std::max(1, twips(target.height()))) + "{\\pict\\pngblip\\picw" + number(image.width()) +
               "\\pich" + number(image.height()) + "\\picwgoal" + number(twips(target.width())) + "\\pichgoal" +
               number(twips(target.height())) + '\n' + pictureHex(style.picture) + "}\\par}\n";
    }

    // A positioned paragraph for what a table row cannot hold.
    void frame(QByteArray &out, const ReportItem &item)
    {
        const ReportItemStyle &style = m_report.styles[size_t(item.style)];
        if (item.kind == ReportItem::Picture) {
            if (style.picture >= 0 && size_t(style.picture) < m_report.pictures.size())
                picture(out, item, style);
            if (style.frame.sides == 0 && !style.fill.isValid())
                return;
        }
        const QRectF r = item.rect.normalized();
        if (item.kind == ReportItem::Line && std::abs(r.width()) >= 0.5 && std::abs(r.height()) >= 0.5)
            return; // a slanted line has no form without drawing objects
        out += "{\\pard\\plain\\phpg\\posx" + number(twips(r.left())) + "\\pvpg\\posy" + number(twips(r.top())) +
               "\\absw" + number(std::max(1, twips(r.width()))) + "\\absh-" + number(std::max(1, twips(r.height())));
        const ReportFrame &f = style.frame;
        const QByteArray pen = border(f);
        if (item.kind == ReportItem::Line) {
            out += (std::abs(r.width()) < 0.5 ? "\\brdrl" : "\\brdrt") + pen;
        } else if (item.kind != ReportItem::Text && item.kind != ReportItem::Picture) {
            out += "\\box" + pen;
        } else {
            if (f.sides & ReportFrame::Top)
                out += "\\brdrt" + pen;
            if (f.sides & ReportFrame::Left)
                out += "\\brdrl" + pen;
            if (f.sides & ReportFrame::Bottom)
                out += "\\brdrb" + pen;
            if (f.sides & ReportFrame::Right)
                out += "\\brdrr" + pen;
        }
        if (style.fill.isValid())
            out += "\\cbpat" + number(colorIndex(style.fill));
        if (item.kind == ReportItem::Text && !item.text.isEmpty()) {
            m_state = State();
            cellText(out, item, twips(r.height()));
        } else {
            out += "\\fs2";
        }
        out += "\\par}\n";
    }

    const PreparedReport &m_report;
    QString m_title;
    const PageWritten &m_pageWritten;
    TextFit m_fit;
    QStringList m_fonts;
    QList<QColor> m_colors;
    State m_state;
    std::vector<std::pair<int, int>> m_previousBottoms; // cells of the row above with a bottom border
    QByteArray m_header, m_footer;                      // as the last section wrote them
    QHash<int, QByteArray> m_pictures;                  // PNG hex by picture
};

} // namespace

QByteArray RtfWriter::toRtf(const PreparedReport &report, const QString &title, const PageWritten &pageWritten)
{
    return Document(report, title, pageWritten).build();
}

bool RtfWriter::write(const PreparedReport &report, const QString &path, const QString &title, QString *error,
                      const PageWritten &pageWritten)
{
    const QByteArray rtf = toRtf(report, title, pageWritten);
    if (rtf.isEmpty()) {
        if (error)
            *error = ReportFile::stopped(path);
        return false;
    }
    return ReportFile::write(path, rtf, error);
}
