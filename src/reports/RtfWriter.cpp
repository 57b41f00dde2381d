#include "reports/RtfWriter.h"

#include "reports/ReportFile.h"

#include <QHash>
#include <QStringList>
#include <cmath>

namespace {

const QString ProgramName = QStringLiteral("РРО «ОРНЕТА»");
constexpr double TwipsPerPixel = 15;     // 1440 twips per inch, 96 pixels per inch
constexpr double TwipsPerMm = 1440 / 25.4;
constexpr int EmuPerPixel = 9525;

int twips(double px)
{
    return int(std::lround(px * TwipsPerPixel));
}

int mmTwips(double mm)
{
    return int(std::lround(mm * TwipsPerMm));
}

// RTF is 7-bit: everything past ASCII goes as \uN? (N a signed 16-bit unit).
QByteArray escaped(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        if (c == u'\n' || c == u'\r')
            out += "\\line ";
        else if (c == u'\t')
            out += "\\tab ";
        else if (c == u'\\' || c == u'{' || c == u'}')
            out += '\\' + QByteArray(1, char(c));
        else if (c < 0x20)
            continue;
        else if (c < 0x80)
            out += char(c);
        else
            out += "\\u" + QByteArray::number(int(qint16(c))) + '?';
    }
    return out;
}

int bgr(const QColor &c)
{
    return c.red() | (c.green() << 8) | (c.blue() << 16);
}

class Document {
public:
    Document(const PreparedReport &report, const QString &title) : m_report(report), m_title(title) {}

    QByteArray build()
    {
        QByteArray body;
        for (size_t i = 0; i < m_report.pages.size(); ++i) {
            if (i > 0)
                body += "\\sect\n";
            body += section(m_report.pages[i]);
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1\n{\\fonttbl";
        for (int f = 0; f < m_fonts.size(); ++f)
            out += "{\\f" + QByteArray::number(f) + "\\fnil\\fcharset204 " + escaped(m_fonts[f]) + ";}";
        out += "}\n{\\colortbl;";
        for (const QColor &c : m_colors)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue"
                 + QByteArray::number(c.blue()) + ';';
        out += "}\n{\\*\\generator " + escaped(ProgramName) + ";}\n{\\info{\\title " + escaped(m_title)
             + "}{\\author " + escaped(ProgramName) + "}{\\operator " + escaped(ProgramName) + "}}\n";
        if (!m_report.pages.empty())
            out += pageSize(m_report.pages.front(), false);
        out += "\\viewkind1\n" + body + "}\n";
        return out;
    }

private:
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

    // The document's paper (section == false) or one section's.
    static QByteArray pageSize(const ReportPage &page, bool section)
    {
        const QMarginsF &m = page.marginsMm;
        auto word = [section](const char *document, const char *sectionWord, double mm) {
            return QByteArray("\\") + (section ? sectionWord : document) + QByteArray::number(mmTwips(mm));
        };
        QByteArray out = word("paperw", "pgwsxn", page.paperMm.width()) + word("paperh", "pghsxn", page.paperMm.height())
                       + word("margl", "marglsxn", m.left()) + word("margr", "margrsxn", m.right())
                       + word("margt", "margtsxn", m.top()) + word("margb", "margbsxn", m.bottom());
        if (page.paperMm.width() > page.paperMm.height())
            out += section ? "\\lndscpsxn" : "\\landscape";
        return out;
    }

    QByteArray section(const ReportPage &page)
    {
        // "pgwsxn" and friends: each page keeps its own paper.
        QByteArray out = "\\sectd\\sbkpage" + pageSize(page, true);
        // Header and footer start at the paper's edge so they never push the
        // page's own positioned content.
        out += "\\headery0\\footery0\n";
        QByteArray header, footer, content;
        for (const ReportItem &item : page.items) {
            QByteArray &target = item.region == ReportItem::PageHeader   ? header
                               : item.region == ReportItem::PageFooter ? footer
                                                                       : content;
            target += this->item(item);
        }
        if (!header.isEmpty())
            out += "{\\header " + header + "\\pard\\plain\\fs2\\par}\n";
        if (!footer.isEmpty())
            out += "{\\footer " + footer + "\\pard\\plain\\fs2\\par}\n";
        out += content;
        // The anchor paragraph of the page's frames and shapes.
        out += "\\pard\\plain\\fs2\\par\n";
        return out;
    }

    QByteArray item(const ReportItem &item)
    {
        const ReportItemStyle &style = m_report.styles[size_t(item.style)];
        switch (item.kind) {
        case ReportItem::Text: return textItem(item, style);
        case ReportItem::Line: return shape(item.rect, 20, style, QColor(), true);
        case ReportItem::Rectangle: return shape(item.rect, 1, style, style.fill, true);
        case ReportItem::RoundRectangle: return shape(item.rect, 2, style, style.fill, true);
        case ReportItem::Ellipse: return shape(item.rect, 3, style, style.fill, true);
        }
        return {};
    }

    // A drawing object placed relative to the page: 20 line, 1 rectangle, 2 round
    // rectangle, 3 ellipse.
    QByteArray shape(const QRectF &rect, int type, const ReportItemStyle &style, const QColor &fill, bool outline)
    {
        const QRectF r = rect.normalized();
        QByteArray out = "{\\shp{\\*\\shpinst\\shpleft" + QByteArray::number(twips(r.left())) + "\\shptop"
                       + QByteArray::number(twips(r.top())) + "\\shpright" + QByteArray::number(twips(r.right()))
                       + "\\shpbottom" + QByteArray::number(twips(r.bottom()))
                       + "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" + QByteArray::number(m_shapes++);
        auto property = [&out](const char *name, const QByteArray &value) {
            out += QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + value + "}}";
        };
        property("shapeType", QByteArray::number(type));
        if (type == 20 && (rect.height() < 0) != (rect.width() < 0))
            property("fFlipV", "1");
        if (fill.isValid()) {
            property("fFilled", "1");
            property("fillColor", QByteArray::number(bgr(fill)));
        } else {
            property("fFilled", "0");
        }
        if (outline) {
            const ReportFrame &f = style.frame;
            property("fLine", "1");
            property("lineColor", QByteArray::number(bgr(f.color.isValid() ? f.color : QColor(Qt::black))));
            property("lineWidth", QByteArray::number(int(std::lround(std::max(0.5, f.width) * EmuPerPixel))));
            if (f.isDouble)
                property("lineStyle", "1");
            const int dashing = f.style == Qt::DashLine         ? 2
                              : f.style == Qt::DotLine          ? 5
                              : f.style == Qt::DashDotLine      ? 3
                              : f.style == Qt::DashDotDotLine   ? 4
                                                                : 0;
            if (dashing)
                property("lineDashing", QByteArray::number(dashing));
        } else {
            property("fLine", "0");
        }
        out += "}}\n";
        return out;
    }

    QByteArray textItem(const ReportItem &item, const ReportItemStyle &style)
    {
        QByteArray out;
        const QRectF r = item.rect;
        // The frame's sides are lines over the box's edges, drawn after the box.
        const ReportFrame &f = style.frame;
        if (f.sides & ReportFrame::Left)
            out += shape(QRectF(r.topLeft(), QSizeF(0, r.height())), 20, style, QColor(), true);
        if (f.sides & ReportFrame::Right)
            out += shape(QRectF(r.topRight(), QSizeF(0, r.height())), 20, style, QColor(), true);
        if (f.sides & ReportFrame::Top)
            out += shape(QRectF(r.topLeft(), QSizeF(r.width(), 0)), 20, style, QColor(), true);
        if (f.sides & ReportFrame::Bottom)
            out += shape(QRectF(r.bottomLeft(), QSizeF(r.width(), 0)), 20, style, QColor(), true);
        if (item.text.isEmpty() && !style.fill.isValid())
            return out;
        const QByteArray lines = out;

        // A text box: it keeps its place and size whatever the flow of the page.
        QByteArray box = shape(r, 202, style, style.fill, false);
        box.chop(3); // reopen the shape instance: "}}\n"
        auto property = [&box](const char *name, int value) {
            box += QByteArray("{\\sp{\\sn ") + name + "}{\\sv " + QByteArray::number(value) + "}}";
        };
        property("dxTextLeft", int(std::lround(style.gapX * EmuPerPixel)));
        property("dxTextRight", int(std::lround(style.gapX * EmuPerPixel)));
        property("dyTextTop", int(std::lround(style.gapY * EmuPerPixel)));
        property("dyTextBottom", int(std::lround(style.gapY * EmuPerPixel)));
        property("anchorText", style.vAlign == ReportItemStyle::AlignMiddle   ? 1
                               : style.vAlign == ReportItemStyle::AlignBottom ? 2
                                                                              : 0);
        property("fFitShapeToText", 0);
        if (!style.wordWrap)
            property("WrapText", 2);
        const ReportFont &font = style.font;
        const char *align = style.hAlign == ReportItemStyle::AlignRight    ? "\\qr"
                          : style.hAlign == ReportItemStyle::AlignCenter ? "\\qc"
                          : style.hAlign == ReportItemStyle::AlignBlock  ? "\\qj"
                                                                         : "\\ql";
        box += "{\\shptxt \\pard\\plain" + QByteArray(align) + "\\sa0\\sb0\\f"
             + QByteArray::number(fontIndex(font.family)) + "\\fs"
             + QByteArray::number(std::max(2, int(std::lround(font.pointSize * 2)))) + "\\cf"
             + QByteArray::number(colorIndex(font.color));
        if (font.bold)
            box += "\\b";
        if (font.italic)
            box += "\\i";
        if (font.underline)
            box += "\\ul";
        if (font.strikeOut)
            box += "\\strike";
        box += ' ' + escaped(item.text) + "\\par}}}\n";
        return box + lines;
    }

    const PreparedReport &m_report;
    QString m_title;
    QStringList m_fonts;
    QList<QColor> m_colors;
    int m_shapes = 0;
};

} // namespace

QByteArray RtfWriter::toRtf(const PreparedReport &report, const QString &title)
{
    return Document(report, title).build();
}

bool RtfWriter::write(const PreparedReport &report, const QString &path, const QString &title, QString *error)
{
    return ReportFile::write(path, toRtf(report, title), error);
}
