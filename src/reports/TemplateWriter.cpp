/*
 * Serialises a ReportTemplate into XML. toXml writes the root element with fixed script
 * attributes, a Datasets list, an optional Variables list and one page element per page; each page
 * writes its bands sorted by Top, and each band writes its objects. The helpers turn fonts,
 * frames, colors and display formats into attributes, and most of them skip values they treat as
 * defaults. Everything goes through one QXmlStreamWriter over a byte array, so each element's
 * attributes must be written before any of its child elements.
 */
#include "reports/TemplateWriter.h"

#include "reports/TemplateDocument.h"

#include <QXmlStreamWriter>
#include <algorithm>

namespace TemplateWriter
{
namespace
{

// Every numeric attribute goes through TemplateDocument::number, so all numbers in the file share
// the one text form it produces.
QString number(double value)
{
    return TemplateDocument::number(value);
}

// Packs red into the low byte, green into the next and blue into the third, and drops alpha. Pure
// red (255,0,0) gives 255 and pure blue gives 16711680. An invalid color is written as a fixed
// value instead, so it stays distinct from black, which packs to 0.
QString colorText(const QColor &c)
{
    if (!c.isValid())
        return QStringLiteral("536870911");
    return QString::number(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// Maps each band kind to its element name. The return after the switch handles a value outside the
// enumeration, which is then written as a child band.
const char *bandElement(TemplateBand::Kind kind)
{
    switch (kind) {
    case TemplateBand::ReportTitle:
        return "TfrxReportTitle";
    case TemplateBand::PageHeader:
        return "TfrxPageHeader";
    case TemplateBand::PageFooter:
        return "TfrxPageFooter";
    case TemplateBand::Header:
        return "TfrxHeader";
    case TemplateBand::Footer:
        return "TfrxFooter";
    case TemplateBand::MasterData:
        return "TfrxMasterData";
    case TemplateBand::DetailData:
        return "TfrxDetailData";
    case TemplateBand::SubdetailData:
        return "TfrxSubdetailData";
    case TemplateBand::GroupHeader:
        return "TfrxGroupHeader";
    case TemplateBand::GroupFooter:
        return "TfrxGroupFooter";
    case TemplateBand::ReportSummary:
        return "TfrxReportSummary";
    case TemplateBand::Child:
        return "TfrxChild";
    }
    return "TfrxChild";
}

// Font.Height is the pixel size at 96 per inch, negated: a 10-point font gives -round(13.33) =
// -13. Font.Style is a bit set with bold 1, italic 2, underline 4 and strike-out 8, so bold italic
// gives 3.
void writeFont(QXmlStreamWriter &xml, const ReportFont &font)
{
    xml.writeAttribute(QStringLiteral("Font.Charset"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("Font.Color"), colorText(font.color));
    xml.writeAttribute(QStringLiteral("Font.Height"), number(-std::round(font.pointSize * 96.0 / 72.0)));
    xml.writeAttribute(QStringLiteral("Font.Name"), font.family);
    const int style = (font.bold ? 1 : 0) | (font.italic ? 2 : 0) | (font.underline ? 4 : 0) | (font.strikeOut ? 8 : 0);
    xml.writeAttribute(QStringLiteral("Font.Style"), QString::number(style));
}

// Writes nothing for a black or invalid color, a solid pen or width 1. `line` is true for line
// objects, which never get Frame.Typ even when sides are set.
void writeFrame(QXmlStreamWriter &xml, const ReportFrame &frame, bool line)
{
    if (frame.color.isValid() && frame.color != Qt::black)
        xml.writeAttribute(QStringLiteral("Frame.Color"), colorText(frame.color));
    // A double frame takes precedence over the pen style. Solid and any other unlisted pen style
    // map to an empty string, so no Frame.Style is written.
    const QString style = frame.isDouble                      ? QStringLiteral("fsDouble")
                          : frame.style == Qt::DashLine       ? QStringLiteral("fsDash")
                          : frame.style == Qt::DotLine        ? QStringLiteral("fsDot")
                          : frame.style == Qt::DashDotLine    ? QStringLiteral("fsDashDot")
                          : frame.style == Qt::DashDotDotLine ? QStringLiteral("fsDashDotDot")
                                                              : QString();
    if (!style.isEmpty())
        xml.writeAttribute(QStringLiteral("Frame.Style"), style);
    if (frame.sides != 0 && !line)
        xml.writeAttribute(QStringLiteral("Frame.Typ"), QString::number(frame.sides));
    if (frame.width != 1)
        xml.writeAttribute(QStringLiteral("Frame.Width"), number(frame.width));
}

// Writes one object element. Name and geometry are always written; every other property is written
// only when it differs from what the code treats as the default. Any kind other than Memo, Line or
// Picture is written as a shape.
void writeObject(QXmlStreamWriter &xml, const TemplateObject &o)
{
    const ReportItemStyle &s = o.style;
    xml.writeStartElement(o.kind == TemplateObject::Memo      ? QStringLiteral("TfrxMemoView")
                          : o.kind == TemplateObject::Line    ? QStringLiteral("TfrxLineView")
                          : o.kind == TemplateObject::Picture ? QStringLiteral("TfrxPictureView")
                                                              : QStringLiteral("TfrxShapeView"));
    xml.writeAttribute(QStringLiteral("Name"), o.name);
    xml.writeAttribute(QStringLiteral("Left"), number(o.rect.left()));
    xml.writeAttribute(QStringLiteral("Top"), number(o.rect.top()));
    xml.writeAttribute(QStringLiteral("Width"), number(o.rect.width()));
    xml.writeAttribute(QStringLiteral("Height"), number(o.rect.height()));
    if (!o.dataSet.isEmpty())
        xml.writeAttribute(QStringLiteral("DataSetName"), o.dataSet);
    if (!o.dataField.isEmpty())
        xml.writeAttribute(QStringLiteral("DataField"), o.dataField);
    if (!o.visible)
        xml.writeAttribute(QStringLiteral("Visible"), QStringLiteral("False"));
    // Plain text writes no DisplayFormat at all. Any other kind that is neither numeric nor
    // date-time is written as boolean.
    if (o.format.kind != TemplateFormat::Text) {
        if (!o.format.decimalSeparator.isEmpty())
            xml.writeAttribute(QStringLiteral("DisplayFormat.DecimalSeparator"), o.format.decimalSeparator);
        xml.writeAttribute(QStringLiteral("DisplayFormat.FormatStr"), o.format.pattern);
        xml.writeAttribute(QStringLiteral("DisplayFormat.Kind"),
                           o.format.kind == TemplateFormat::Numeric    ? QStringLiteral("fkNumeric")
                           : o.format.kind == TemplateFormat::DateTime ? QStringLiteral("fkDateTime")
                                                                       : QStringLiteral("fkBoolean"));
    }
    if (s.fill.isValid())
        xml.writeAttribute(QStringLiteral("Fill.BackColor"), colorText(s.fill));
    // An object with its own font writes every font attribute plus ParentFont False. An object
    // using its parent's font writes none.
    if (!o.parentFont) {
        writeFont(xml, s.font);
        xml.writeAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
    }
    writeFrame(xml, s.frame, o.kind == TemplateObject::Line);
    // GapX 2 and GapY 1 are treated as defaults and left out, as are left and top alignment and
    // word wrap on.
    if (o.kind == TemplateObject::Memo) {
        if (s.gapX != 2)
            xml.writeAttribute(QStringLiteral("GapX"), number(s.gapX));
        if (s.gapY != 1)
            xml.writeAttribute(QStringLiteral("GapY"), number(s.gapY));
        // The tables are indexed by the alignment value. Index 0 holds an empty entry for left and
        // top, which the checks below never reach.
        static const QStringList h{QString(), QStringLiteral("haRight"), QStringLiteral("haCenter"),
                                   QStringLiteral("haBlock")};
        static const QStringList v{QString(), QStringLiteral("vaCenter"), QStringLiteral("vaBottom")};
        if (s.hAlign != ReportItemStyle::AlignLeft)
            xml.writeAttribute(QStringLiteral("HAlign"), h[s.hAlign]);
        if (s.vAlign != ReportItemStyle::AlignTop)
            xml.writeAttribute(QStringLiteral("VAlign"), v[s.vAlign]);
        if (!s.wordWrap)
            xml.writeAttribute(QStringLiteral("WordWrap"), QStringLiteral("False"));
        // Text is written for every memo, even when it is empty.
        xml.writeAttribute(QStringLiteral("Text"), o.text);
    }
    // A rectangle is the default shape and writes no Shape attribute.
    if (o.kind == TemplateObject::Shape && o.shape != TemplateObject::Rectangle)
        xml.writeAttribute(QStringLiteral("Shape"), o.shape == TemplateObject::Ellipse
                                                        ? QStringLiteral("skEllipse")
                                                        : QStringLiteral("skRoundRectangle"));
    xml.writeEndElement();
}

// Every band starts at Left 0 and spans the printable width passed in by toXml. Top comes from the
// band and is also the key toXml sorts bands by.
void writeBand(QXmlStreamWriter &xml, const TemplateBand &band, double width)
{
    xml.writeStartElement(QString::fromLatin1(bandElement(band.kind)));
    xml.writeAttribute(QStringLiteral("Name"), band.name);
    if (!band.parentFont) {
        writeFont(xml, band.font);
        xml.writeAttribute(QStringLiteral("ParentFont"), QStringLiteral("False"));
    }
    xml.writeAttribute(QStringLiteral("Height"), number(band.height));
    xml.writeAttribute(QStringLiteral("Left"), QStringLiteral("0"));
    xml.writeAttribute(QStringLiteral("Top"), number(band.top));
    xml.writeAttribute(QStringLiteral("Width"), number(width));
    if (!band.child.isEmpty())
        xml.writeAttribute(QStringLiteral("Child"), band.child);
    if (!band.condition.isEmpty())
        xml.writeAttribute(QStringLiteral("Condition"), band.condition);
    // The data set name goes into both DataSet and DataSetName.
    if (!band.dataSet.isEmpty()) {
        xml.writeAttribute(QStringLiteral("DataSet"), band.dataSet);
        xml.writeAttribute(QStringLiteral("DataSetName"), band.dataSet);
    }
    if (band.keepTogether)
        xml.writeAttribute(QStringLiteral("KeepTogether"), QStringLiteral("True"));
    if (!band.printOnFirstPage)
        xml.writeAttribute(QStringLiteral("PrintOnFirstPage"), QStringLiteral("False"));
    if (!band.printOnLastPage)
        xml.writeAttribute(QStringLiteral("PrintOnLastPage"), QStringLiteral("False"));
    if (band.reprintOnNewPage)
        xml.writeAttribute(QStringLiteral("ReprintOnNewPage"), QStringLiteral("True"));
    if (band.rowCount != 0)
        xml.writeAttribute(QStringLiteral("RowCount"), QString::number(band.rowCount));
    if (band.startNewPage)
        xml.writeAttribute(QStringLiteral("StartNewPage"), QStringLiteral("True"));
    if (!band.visible)
        xml.writeAttribute(QStringLiteral("Visible"), QStringLiteral("False"));
    // Objects are nested inside the band element in their stored order, so they must be written
    // before writeEndElement closes the band.
    for (const TemplateObject &o : band.objects)
        writeObject(xml, o);
    xml.writeEndElement();
}

} // namespace

// Builds the whole document in memory. The second argument of writeStartDocument writes
// standalone="no".
QByteArray toXml(const ReportTemplate &tpl)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"), false);
    xml.writeStartElement(QStringLiteral("TfrxReport"));
    // The version and an empty begin/end script are the same for every template.
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("6.4.1"));
    xml.writeAttribute(QStringLiteral("ScriptLanguage"), QStringLiteral("PascalScript"));
    xml.writeAttribute(QStringLiteral("ScriptText.Text"), QStringLiteral("begin\r\nend."));
    xml.writeStartElement(QStringLiteral("Datasets"));
    // Declared data set names come first, in their order. Names from usedDataSets that are not
    // already in the list are appended after them, so no appended name is repeated.
    QStringList dataSets = tpl.dataSetNames;
    for (const QString &name : tpl.usedDataSets(dataSets))
        if (!dataSets.contains(name))
            dataSets << name;
    for (const QString &name : dataSets) {
        xml.writeStartElement(QStringLiteral("item"));
        xml.writeAttribute(QStringLiteral("DataSet"), name);
        xml.writeAttribute(QStringLiteral("DataSetName"), name);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    // The Variables element is left out when there are none. Items follow the container's
    // iteration order.
    if (!tpl.variables.isEmpty()) {
        xml.writeStartElement(QStringLiteral("Variables"));
        for (auto it = tpl.variables.begin(); it != tpl.variables.end(); ++it) {
            xml.writeStartElement(QStringLiteral("item"));
            xml.writeAttribute(QStringLiteral("Name"), it.key());
            xml.writeAttribute(QStringLiteral("Value"), it.value());
            xml.writeEndElement();
        }
        xml.writeEndElement();
    }
    for (const TemplatePage &page : tpl.pages) {
        xml.writeStartElement(QStringLiteral("TfrxReportPage"));
        xml.writeAttribute(QStringLiteral("Name"), page.name);
        // Landscape is inferred only from paper wider than tall, so a square page stays portrait.
        if (page.paperMm.width() > page.paperMm.height())
            xml.writeAttribute(QStringLiteral("Orientation"), QStringLiteral("poLandscape"));
        xml.writeAttribute(QStringLiteral("PaperWidth"), number(page.paperMm.width()));
        xml.writeAttribute(QStringLiteral("PaperHeight"), number(page.paperMm.height()));
        xml.writeAttribute(QStringLiteral("LeftMargin"), number(page.marginsMm.left()));
        xml.writeAttribute(QStringLiteral("RightMargin"), number(page.marginsMm.right()));
        xml.writeAttribute(QStringLiteral("TopMargin"), number(page.marginsMm.top()));
        xml.writeAttribute(QStringLiteral("BottomMargin"), number(page.marginsMm.bottom()));
        // The page font is always written in full, with no ParentFont attribute.
        writeFont(xml, page.font);
        // Paper width minus both margins, converted from millimetres with ReportPixelsPerMm. For
        // example, 210 mm paper with 10 mm margins on each side gives 190 mm times that factor.
        const double width =
            (page.paperMm.width() - page.marginsMm.left() - page.marginsMm.right()) * ReportPixelsPerMm;
        // Bands in Top order; bands without a place in the flow keep theirs too.
        std::vector<const TemplateBand *> bands;
        for (const TemplateBand &band : page.bands)
            bands.push_back(&band);
        // Pointers are sorted so the template's own band order is left untouched and no band is
        // copied. stable_sort keeps bands with equal Top in their stored order.
        std::stable_sort(bands.begin(), bands.end(),
                         [](const TemplateBand *a, const TemplateBand *b) { return a->top < b->top; });
        for (const TemplateBand *band : bands)
            writeBand(xml, *band, width);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

} // namespace TemplateWriter
