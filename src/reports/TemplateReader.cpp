/*
 * Turns the bytes of a .fr3 template into a ReportTemplate that the engine can print.
 * TemplateReader::read first calls documentText to get well-formed text and to learn whether it is
 * an older 8-bit file, then hands that text to Reader. Reader walks the XML in one forward pass:
 * run finds TfrxReport, and readReport, readPage, readBand and readObject each consume their own
 * element and its children. Every element, attribute or script the engine does not handle is
 * recorded in ReportTemplate::skipped, and every number is clamped to a sane range. A failure sets
 * the error message and stops the pass.
 */
#include "reports/TemplateReader.h"

#include "reports/EmbeddedPicture.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{

using Attributes = QHash<QString, QString>;

// Sizes and positions beyond any paper (pixels), font sizes beyond any
// print (points): a crafted file cannot make the engine draw the absurd.
constexpr double MaxCoordinate = 100000;
// Applied by readFont after any size has been read, so a size inherited from the page or band is
// held within 1..500 as well.
constexpr double MaxFontSize = 500;
// readFrame holds Frame.Width to 0..50, so neither a negative width nor a huge one reaches the
// engine.
constexpr double MaxFrameWidth = 50;

// A number as files write it, with "." or ","; the fallback for text that is
// not a finite number, and held within ±limit.
double number(const Attributes &a, const QString &key, double fallback = 0, double limit = MaxCoordinate)
{
    // A missing attribute gives an empty string, so absent and blank both return the fallback.
    const QString text = a.value(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // Files carry the decimal separator of the machine that saved them.
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // For example, "12,5" becomes 12.5, and "1e9" is clamped to 100000 under the default limit.
    // "abc", "inf" and "nan" return the fallback.
    return ok && std::isfinite(v) ? std::clamp(v, -limit, limit) : fallback;
}

// A flag attribute: only "True", in any letter case, counts as true. Any other non-empty text, "1"
// among them, counts as false.
bool boolean(const Attributes &a, const QString &key, bool fallback)
{
    const QString text = a.value(key);
    if (text.isEmpty())
        return fallback;
    return text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

// Windows colours are BGR integers; negative values are system colours.
QColor color(const Attributes &a, const QString &key, const QColor &fallback, const QColor &system)
{
    // Absent keys keep the caller's fallback, which is how readFont keeps an inherited font
    // colour.
    if (!a.contains(key))
        return fallback;
    bool ok = false;
    const qint64 v = a.value(key).toLongLong(&ok);
    if (!ok)
        return fallback;
    // This value returns an invalid QColor. Callers treat that as "no colour": readFont turns it
    // into black, and a fill stays unset.
    if (v == 536870911)
        return {};
    if (v < 0)
        return system;
    // The low byte is red, then green, then blue. For example, 255 gives QColor(255, 0, 0), while
    // 16711680 gives QColor(0, 0, 255).
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The font of attributes "<prefix>Name", "<prefix>Height"...: "Font." for
// an object's font, "Highlight.Font." for the font of its highlight.
void readFont(const Attributes &a, ReportFont &font, const QString &prefix = QStringLiteral("Font."))
{
    // Each attribute that is present overrides the inherited font field. Attributes that are
    // absent leave the field as the page, band or highlight set it.
    if (a.contains(prefix + QStringLiteral("Name")))
        font.family = a.value(prefix + QStringLiteral("Name"));
    // Height wins over Size and is converted by 72/96. For example, Height="-13" gives 13 * 0.75 =
    // 9.75 points; the sign is dropped by abs.
    if (a.contains(prefix + QStringLiteral("Height")))
        font.pointSize = std::abs(number(a, prefix + QStringLiteral("Height"), 13)) * 72.0 / 96.0;
    else if (a.contains(prefix + QStringLiteral("Size")))
        font.pointSize = number(a, prefix + QStringLiteral("Size"), font.pointSize);
    font.pointSize = std::clamp(font.pointSize, 1.0, MaxFontSize);
    if (a.contains(prefix + QStringLiteral("Style"))) {
        // Style is a bit set. For example, 3 gives bold and italic, and 12 gives underline and
        // strike-out. Text that is not a number reads as 0, which clears all four.
        const int style = a.value(prefix + QStringLiteral("Style")).toInt();
        font.bold = style & 1;
        font.italic = style & 2;
        font.underline = style & 4;
        font.strikeOut = style & 8;
    }
    // A negative (system) colour becomes black, and an absent one keeps the current colour.
    font.color = color(a, prefix + QStringLiteral("Color"), font.color, Qt::black);
    if (!font.color.isValid())
        font.color = Qt::black;
}

void readFrame(const Attributes &a, ReportFrame &frame)
{
    // Frame.Typ is kept as the raw side bits. A missing or non-numeric value gives 0.
    frame.sides = a.value(QStringLiteral("Frame.Typ"), QStringLiteral("0")).toInt();
    frame.width = std::clamp(number(a, QStringLiteral("Frame.Width"), 1), 0.0, MaxFrameWidth);
    frame.color = color(a, QStringLiteral("Frame.Color"), Qt::black, Qt::black);
    const QString style = a.value(QStringLiteral("Frame.Style"));
    // Unknown styles fall back to a solid line. So does "fsDouble", which is instead marked by
    // isDouble below.
    frame.style = style == QLatin1String("fsDash")         ? Qt::DashLine
                  : style == QLatin1String("fsDot")        ? Qt::DotLine
                  : style == QLatin1String("fsDashDot")    ? Qt::DashDotLine
                  : style == QLatin1String("fsDashDotDot") ? Qt::DashDotDotLine
                                                           : Qt::SolidLine;
    frame.isDouble = style == QLatin1String("fsDouble");
}

// Each of Left, Top, Width and Height is read through number, so a missing value is 0 and every
// value is held within ±100000.
QRectF geometry(const Attributes &a)
{
    return {number(a, QStringLiteral("Left")), number(a, QStringLiteral("Top")), number(a, QStringLiteral("Width")),
            number(a, QStringLiteral("Height"))};
}

// Built once on first use. readPage keeps only children whose element name is a key here and skips
// the rest as features.
const QHash<QString, TemplateBand::Kind> &bandKinds()
{
    static const QHash<QString, TemplateBand::Kind> kinds{
        {QStringLiteral("TfrxReportTitle"), TemplateBand::ReportTitle},
        {QStringLiteral("TfrxPageHeader"), TemplateBand::PageHeader},
        {QStringLiteral("TfrxPageFooter"), TemplateBand::PageFooter},
        {QStringLiteral("TfrxHeader"), TemplateBand::Header},
        {QStringLiteral("TfrxFooter"), TemplateBand::Footer},
        {QStringLiteral("TfrxMasterData"), TemplateBand::MasterData},
        {QStringLiteral("TfrxDetailData"), TemplateBand::DetailData},
        {QStringLiteral("TfrxSubdetailData"), TemplateBand::SubdetailData},
        {QStringLiteral("TfrxGroupHeader"), TemplateBand::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), TemplateBand::GroupFooter},
        {QStringLiteral("TfrxReportSummary"), TemplateBand::ReportSummary},
        {QStringLiteral("TfrxChild"), TemplateBand::Child},
    };
    return kinds;
}

// What a skipped element is, in the words of the message that lists it.
QString featureOf(const QString &className)
{
    // Checked before the table, so any class whose name contains "BarCode", in any case, is listed
    // as a barcode.
    if (className.contains(QLatin1String("BarCode"), Qt::CaseInsensitive))
        return QStringLiteral("штрихкод");
    static const QHash<QString, QString> features{
        {QStringLiteral("TfrxChartView"), QStringLiteral("диаграмма")},
        {QStringLiteral("TfrxRichView"), QStringLiteral("форматированный текст")},
        {QStringLiteral("TfrxSubreport"), QStringLiteral("вложенный отчёт")},
        {QStringLiteral("TfrxCrossView"), QStringLiteral("кросс-таблица")},
        {QStringLiteral("TfrxDBCrossView"), QStringLiteral("кросс-таблица")},
        {QStringLiteral("TfrxDialogPage"), QStringLiteral("диалоговое окно")},
        {QStringLiteral("TfrxDataPage"), QStringLiteral("запросы к базе данных")},
        {QStringLiteral("TfrxCheckBoxView"), QStringLiteral("флажок")},
    };
    // A class not in the table is listed under its own element name.
    return features.value(className, className);
}

// Standard Windows paper codes, portrait, in millimetres.
QSizeF paperOfCode(int code)
{
    // Any code not handled here, including the default "9" that readPage passes when PaperSize is
    // missing, gives 210 × 297.
    switch (code) {
    case 1:
        return {215.9, 279.4};
    case 8:
        return {297, 420};
    case 11:
        return {148, 210};
    default:
        return {210, 297};
    }
}

// Reads one template into m_out. The reference must outlive the Reader, and each run appends to
// whatever m_out already holds.
class Reader
{
public:
    Reader(ReportTemplate &out, bool legacy) : m_out(out), m_legacy(legacy) {}

    bool run(const QString &text, QString *error)
    {
        // The whole text is given at once, so running out of data means the end of the document,
        // not a wait for more.
        m_xml.addData(text);
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            // Entities declared in a DTD could expand a small file a
            // million-fold; templates never declare any.
            if (m_xml.tokenType() == QXmlStreamReader::DTD) {
                *error = QStringLiteral("Шаблон отчёта содержит объявления DTD: такой файл не открывается");
                return false;
            }
            // Only start elements at the top level reach the checks below, because readReport
            // consumes the whole TfrxReport subtree.
            if (!m_xml.isStartElement())
                continue;
            const Attributes a = attributes();
            const QString parent = a.value(QStringLiteral("ParentReport"));
            // Inheritance is recognised either by the element name or by a non-empty ParentReport
            // on any root. In the first case the message shows an empty name.
            if (m_xml.name().compare(QLatin1String("inherited"), Qt::CaseInsensitive) == 0 || !parent.isEmpty()) {
                *error = QStringLiteral("Шаблон унаследован от шаблона «%1»: наследуемые шаблоны не поддерживаются")
                             .arg(parent);
                return false;
            }
            if (m_xml.name() != QLatin1String("TfrxReport")) {
                *error = QStringLiteral("Файл не является шаблоном отчёта");
                return false;
            }
            readReport(a);
        }
        // Errors that nested readNextStartElement loops hit also end the loop, and they surface
        // here with the line where they occurred.
        if (m_xml.hasError()) {
            *error = QStringLiteral("Ошибка в шаблоне отчёта (строка %1): %2")
                         .arg(m_xml.lineNumber())
                         .arg(m_xml.errorString());
            return false;
        }
        // Covers text that parses without ever reaching a start element.
        if (!m_sawReport) {
            *error = QStringLiteral("Файл не является шаблоном отчёта");
            return false;
        }
        return true;
    }

private:
    Attributes attributes()
    {
        // Values are decoded here once, per attribute name, so every read* function sees Unicode
        // text whether or not the file is legacy.
        Attributes a;
        for (const QXmlStreamAttribute &attr : m_xml.attributes()) {
            const QString name = attr.name().toString();
            a.insert(name, TemplateReader::attributeText(name, attr.value().toString(), m_legacy));
        }
        return a;
    }

    // Event handlers are script: the object counts for the script feature.
    void noteEvents(const Attributes &a)
    {
        // Any key beginning with "On" that has a non-empty value counts. Handlers with an empty
        // value are ignored.
        QStringList events;
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key().startsWith(QLatin1String("On")) && !it.value().isEmpty())
                events << it.key();
        if (!events.isEmpty()) {
            // QHash iteration order is unspecified, so sorting keeps the listed handlers the same
            // from run to run.
            events.sort();
            m_out.skipped.addObject(QStringLiteral("сценарий"), events);
        }
    }

    void skipElement()
    {
        // The name must be taken before skipCurrentElement moves the reader past the element.
        m_out.skipped.addObject(featureOf(m_xml.name().toString()));
        m_xml.skipCurrentElement();
    }

    // Skips the element; true when it had elements inside.
    bool skipHoldingAny()
    {
        // readNextStartElement either stops on the first child or, when there is none, consumes
        // the element's end. So in both cases the element is fully read on return.
        const bool any = m_xml.readNextStartElement();
        if (any) {
            m_xml.skipCurrentElement();
            while (m_xml.readNextStartElement())
                m_xml.skipCurrentElement();
        }
        return any;
    }

    void readReport(const Attributes &a)
    {
        // Set before the children are read, so run reports no "not a template" error even if the
        // report turns out to hold nothing.
        m_sawReport = true;
        // Scripts of only "begin end" or "begin end.", with any spacing, do nothing and are not
        // listed.
        static const QRegularExpression emptyScript(QStringLiteral("^\\s*begin\\s*end\\.?\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
        const QString script = a.value(QStringLiteral("ScriptText.Text"));
        if (!script.trimmed().isEmpty() && !emptyScript.match(script).hasMatch())
            m_out.skipped.addMention(QStringLiteral("сценарий"));
        noteEvents(a);
        // Children are dispatched by name. Pages are appended to m_out.pages in file order, and
        // anything unknown is skipped and listed.
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("Datasets"))
                readDatasets();
            else if (name == QLatin1String("Variables"))
                readVariables();
            else if (name == QLatin1String("TfrxReportPage"))
                readPage();
            else if (name == QLatin1String("TfrxDataPage")) {
                // Every newer file has one; only queries in it are a feature.
                if (skipHoldingAny())
                    m_out.skipped.addObject(featureOf(QStringLiteral("TfrxDataPage")));
            } else
                skipElement();
        }
    }

    // Each child contributes its DataSetName, or DataSet when that is missing. Children with
    // neither are dropped.
    void readDatasets()
    {
        while (m_xml.readNextStartElement()) {
            const Attributes a = attributes();
            const QString name = a.value(QStringLiteral("DataSetName"), a.value(QStringLiteral("DataSet")));
            if (!name.isEmpty())
                m_out.dataSetNames << name;
            m_xml.skipCurrentElement();
        }
    }

    // The Name and Value attributes of each item are stored in m_out.variables. Nested elements
    // inside an item are skipped unread.
    void readVariables()
    {
        while (m_xml.readNextStartElement()) {
            const Attributes a = attributes();
            // Items without a value are category titles.
            if (a.contains(QStringLiteral("Value")))
                m_out.variables.insert(a.value(QStringLiteral("Name")), a.value(QStringLiteral("Value")));
            m_xml.skipCurrentElement();
        }
    }

    // Columns side by side are not laid out: the page or band prints as one.
    void noteColumns(const Attributes &a)
    {
        // Text that is not a number reads as 0, so only a clear count above 1 is listed.
        if (a.value(QStringLiteral("Columns")).toInt() > 1)
            m_out.skipped.addObject(QStringLiteral("колонки"));
    }

    // Reads one page: paper size, margins, font, then its bands in file order.
    void readPage()
    {
        const Attributes a = attributes();
        TemplatePage page;
        page.name = a.value(QStringLiteral("Name"));
        page.visible = boolean(a, QStringLiteral("Visible"), true);
        const bool landscape = a.value(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        // For example, a landscape page with code 8 becomes 420 × 297 mm, unless PaperWidth or
        // PaperHeight overrides it.
        QSizeF paper = paperOfCode(a.value(QStringLiteral("PaperSize"), QStringLiteral("9")).toInt());
        if (landscape)
            paper.transpose();
        // Explicit sizes already have width and height swapped for landscape.
        page.paperMm = {std::clamp(number(a, QStringLiteral("PaperWidth"), paper.width()), 10.0, 5000.0),
                        std::clamp(number(a, QStringLiteral("PaperHeight"), paper.height()), 10.0, 5000.0)};
        // Default 10 mm, held between 0 and a third of the side. On A4 portrait the left margin
        // can be at most 70 mm and the top margin at most 99 mm.
        auto margin = [&](const char *key, double size) {
            return std::clamp(number(a, QString::fromLatin1(key), 10), 0.0, size / 3);
        };
        page.marginsMm = {margin("LeftMargin", page.paperMm.width()), margin("TopMargin", page.paperMm.height()),
                          margin("RightMargin", page.paperMm.width()), margin("BottomMargin", page.paperMm.height())};
        // The page font starts from ReportFont's defaults and is then passed down to each band.
        readFont(a, page.font);
        noteEvents(a);
        noteColumns(a);
        while (m_xml.readNextStartElement()) {
            const auto kind = bandKinds().find(m_xml.name().toString());
            if (kind == bandKinds().end())
                skipElement();
            else
                page.bands.push_back(readBand(*kind, page.font));
        }
        m_out.pages.push_back(std::move(page));
    }

    // The band copies its attributes, then reads its objects in file order. Unknown objects are
    // skipped and listed.
    TemplateBand readBand(TemplateBand::Kind kind, const ReportFont &pageFont)
    {
        const Attributes a = attributes();
        TemplateBand band;
        band.kind = kind;
        band.name = a.value(QStringLiteral("Name"));
        band.top = number(a, QStringLiteral("Top"));
        // Negative heights become 0. Top is not floored and may stay negative within the
        // coordinate limit.
        band.height = std::max(0.0, number(a, QStringLiteral("Height")));
        band.dataSet = a.value(QStringLiteral("DataSetName"), a.value(QStringLiteral("DataSet")));
        // A RowCount that is not a number gives 0. A larger count is held to INT_MAX before the
        // int cast.
        band.rowCount = int(std::clamp(a.value(QStringLiteral("RowCount")).toLongLong(), 0LL, qint64(INT_MAX)));
        band.filter = a.value(QStringLiteral("Filter"));
        band.printIfDetailEmpty = boolean(a, QStringLiteral("PrintIfDetailEmpty"), false);
        band.condition = a.value(QStringLiteral("Condition"));
        band.visible = boolean(a, QStringLiteral("Visible"), true);
        band.stretched = boolean(a, QStringLiteral("Stretched"), false);
        band.startNewPage = boolean(a, QStringLiteral("StartNewPage"), false);
        band.keepTogether = boolean(a, QStringLiteral("KeepTogether"), false);
        band.keepWithData = boolean(a, QStringLiteral("KeepWithData"), true);
        band.printOnFirstPage = boolean(a, QStringLiteral("PrintOnFirstPage"), true);
        band.printOnLastPage = boolean(a, QStringLiteral("PrintOnLastPage"), true);
        band.reprintOnNewPage = boolean(a, QStringLiteral("ReprintOnNewPage"), false);
        band.child = a.value(QStringLiteral("Child"));
        band.printChildIfInvisible = boolean(a, QStringLiteral("PrintChildIfInvisible"), false);
        band.parentFont = boolean(a, QStringLiteral("ParentFont"), true);
        // Copied first so that a band with ParentFont left at its default of true uses the page
        // font unchanged.
        band.font = pageFont;
        if (!band.parentFont)
            readFont(a, band.font);
        noteEvents(a);
        noteColumns(a);
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            // System memos are read the same way as ordinary memos.
            if (name == QLatin1String("TfrxMemoView") || name == QLatin1String("TfrxSysMemoView"))
                band.objects.push_back(readObject(TemplateObject::Memo, band.font));
            else if (name == QLatin1String("TfrxLineView"))
                band.objects.push_back(readObject(TemplateObject::Line, band.font));
            else if (name == QLatin1String("TfrxShapeView"))
                band.objects.push_back(readObject(TemplateObject::Shape, band.font));
            else if (name == QLatin1String("TfrxPictureView"))
                band.objects.push_back(readObject(TemplateObject::Picture, band.font));
            else
                skipElement();
        }
        return band;
    }

    // A highlight from attributes "<prefix>Condition", "<prefix>Font.Name"...
    static TemplateHighlight readHighlight(const Attributes &a, const QString &prefix)
    {
        // A highlight's fields are all read from attributes under one prefix: "Highlight." for the
        // older single highlight, or none for an item inside Highlights.
        TemplateHighlight h;
        h.condition = a.value(prefix + QStringLiteral("Condition"));
        // A highlight's font starts as 10-point red Arial.
        h.font.color = Qt::red;
        // Any font attribute under the prefix overrides the red starting colour. Without one, the
        // highlight text stays red.
        readFont(a, h.font, prefix + QStringLiteral("Font."));
        h.applyFont = boolean(a, prefix + QStringLiteral("ApplyFont"), true);
        h.applyFill = boolean(a, prefix + QStringLiteral("ApplyFill"), true);
        h.applyFrame = boolean(a, prefix + QStringLiteral("ApplyFrame"), false);
        // System colours (negative) leave the fill as it is.
        h.fill =
            color(a, prefix + QStringLiteral("Fill.BackColor"), color(a, prefix + QStringLiteral("Color"), {}, {}), {});
        // When neither fill attribute exists, the highlight leaves the fill alone. When one exists
        // but yields an invalid colour, applyFill keeps its value.
        if (!h.fill.isValid() && !a.contains(prefix + QStringLiteral("Fill.BackColor")) &&
            !a.contains(prefix + QStringLiteral("Color")))
            h.applyFill = false;
        // Frame.Typ is kept as raw side bits, as in readFrame. Missing or non-numeric text gives
        // 0.
        h.frameSides = a.value(prefix + QStringLiteral("Frame.Typ"), QStringLiteral("0")).toInt();
        h.visible = boolean(a, prefix + QStringLiteral("Visible"), true);
        return h;
    }

    static TemplateObject::Stretch stretchOf(const Attributes &a)
    {
        // StretchMode wins when present. Any mode starting with smActualHeight counts as actual
        // height, and an older file without StretchMode falls back to Stretched="True".
        const QString mode = a.value(QStringLiteral("StretchMode"));
        if (mode == QLatin1String("smMaxHeight"))
            return TemplateObject::MaxHeight;
        if (mode.startsWith(QLatin1String("smActualHeight")) ||
            (mode.isEmpty() && boolean(a, QStringLiteral("Stretched"), false)))
            return TemplateObject::ActualHeight;
        return TemplateObject::DontStretch;
    }

    // A picture object's embedded picture, kept with the template.
    void readPicture(const Attributes &a, TemplateObject &o)
    {
        // The picture layout flags are set even when no picture is loaded below.
        ReportItemStyle &s = o.style;
        s.pictureStretched = boolean(a, QStringLiteral("Stretched"), true);
        s.keepAspectRatio = boolean(a, QStringLiteral("KeepAspectRatio"), true);
        s.pictureCentered = boolean(a, QStringLiteral("Center"), false);
        // A picture bound to a data field is not drawn. It is listed, and no embedded data is
        // read.
        if (!o.dataField.isEmpty()) {
            m_out.skipped.addObject(QStringLiteral("картинка из поля данных"));
            return;
        }
        const QString data = a.value(QStringLiteral("Picture.PropData"));
        if (data.isEmpty())
            return;
        QString problem;
        // On failure, problem is expected to hold the reason, which is shown in the skipped list.
        QImage image = EmbeddedPicture::read(data, &problem);
        if (image.isNull()) {
            m_out.skipped.addObject(QStringLiteral("картинка: %1").arg(problem));
            return;
        }
        // The style stores an index into m_out.pictures, taken before the push so that it points
        // at the new image.
        s.picture = int(m_out.pictures.size());
        m_out.pictures.push_back(std::move(image));
    }

    // Reads one object's attributes, then its Formats and Highlights children. dataField is set
    // before readPicture, which depends on it.
    TemplateObject readObject(TemplateObject::Kind kind, const ReportFont &bandFont)
    {
        const Attributes a = attributes();
        TemplateObject o;
        o.kind = kind;
        o.name = a.value(QStringLiteral("Name"));
        o.rect = geometry(a);
        // Older files write a memo's text as "Memo.Text".
        o.text = a.value(QStringLiteral("Text"), a.value(QStringLiteral("Memo.Text")));
        o.dataSet = a.value(QStringLiteral("DataSetName"), a.value(QStringLiteral("DataSet")));
        o.dataField = a.value(QStringLiteral("DataField"));
        o.parentFont = boolean(a, QStringLiteral("ParentFont"), true);
        o.visible = boolean(a, QStringLiteral("Visible"), true);
        o.autoWidth = boolean(a, QStringLiteral("AutoWidth"), false);
        o.suppressRepeated = boolean(a, QStringLiteral("SuppressRepeated"), false);
        // Pictures keep the object's default stretch, because their Stretched attribute means
        // scaling the image, not the object's height.
        if (kind != TemplateObject::Picture)
            o.stretch = stretchOf(a);
        // Read before the Highlights items, so the single older highlight comes first in
        // o.highlights.
        if (!a.value(QStringLiteral("Highlight.Condition")).trimmed().isEmpty())
            o.highlights.push_back(readHighlight(a, QStringLiteral("Highlight.")));
        ReportItemStyle &s = o.style;
        // As with bands, the font is inherited unless ParentFont is "False".
        s.font = bandFont;
        if (!o.parentFont)
            readFont(a, s.font);
        const QString h = a.value(QStringLiteral("HAlign"));
        s.hAlign = h == QLatin1String("haRight")    ? ReportItemStyle::AlignRight
                   : h == QLatin1String("haCenter") ? ReportItemStyle::AlignCenter
                   : h == QLatin1String("haBlock")  ? ReportItemStyle::AlignBlock
                                                    : ReportItemStyle::AlignLeft;
        const QString v = a.value(QStringLiteral("VAlign"));
        s.vAlign = v == QLatin1String("vaCenter")   ? ReportItemStyle::AlignMiddle
                   : v == QLatin1String("vaBottom") ? ReportItemStyle::AlignBottom
                                                    : ReportItemStyle::AlignTop;
        s.wordWrap = boolean(a, QStringLiteral("WordWrap"), true);
        // For example, a missing GapX gives 2 and a missing GapY gives 1. Negative gaps become 0.
        s.gapX = std::clamp(number(a, QStringLiteral("GapX"), 2), 0.0, 1000.0);
        s.gapY = std::clamp(number(a, QStringLiteral("GapY"), 1), 0.0, 1000.0);
        // Fill.BackColor wins over Color. A negative (system) colour in either gives an invalid
        // fill.
        s.fill = color(a, QStringLiteral("Fill.BackColor"), color(a, QStringLiteral("Color"), {}, {}), {});
        readFrame(a, s.frame);
        const QString shape = a.value(QStringLiteral("Shape"));
        o.shape = shape == QLatin1String("skRoundRectangle") ? TemplateObject::RoundRectangle
                  : shape == QLatin1String("skEllipse")      ? TemplateObject::Ellipse
                                                             : TemplateObject::Rectangle;
        // Read before the Formats items, so a DisplayFormat pattern takes precedence over them.
        readFormat(a, QStringLiteral("DisplayFormat."), o.format);
        // A non-zero Rotation is only listed; the text is still read and placed without rotation.
        if (number(a, QStringLiteral("Rotation")) != 0)
            m_out.skipped.addObject(QStringLiteral("поворот текста"));
        if (kind == TemplateObject::Picture)
            readPicture(a, o);
        noteEvents(a);
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("Formats"))
                readFormats(o);
            else if (name == QLatin1String("Highlights"))
                readHighlights(o);
            else
                skipElement();
        }
        return o;
    }

    static void readFormat(const Attributes &a, const QString &prefix, TemplateFormat &format)
    {
        // An unknown or missing Kind gives Text. Pattern and separator are copied as they are, and
        // may be empty.
        const QString fk = a.value(prefix + QStringLiteral("Kind"));
        format.kind = fk == QLatin1String("fkNumeric")    ? TemplateFormat::Numeric
                      : fk == QLatin1String("fkDateTime") ? TemplateFormat::DateTime
                      : fk == QLatin1String("fkBoolean")  ? TemplateFormat::Boolean
                                                          : TemplateFormat::Text;
        format.pattern = a.value(prefix + QStringLiteral("FormatStr"));
        format.decimalSeparator = a.value(prefix + QStringLiteral("DecimalSeparator"));
    }

    // Newer files keep a memo's display formats as items; the first one with
    // a pattern stands for a memo that has none of its own.
    void readFormats(TemplateObject &o)
    {
        // Once a pattern is set, later items are skipped. Items without a FormatStr never set one.
        while (m_xml.readNextStartElement()) {
            const Attributes a = attributes();
            if (o.format.pattern.isEmpty() && !a.value(QStringLiteral("FormatStr")).isEmpty())
                readFormat(a, QString(), o.format);
            m_xml.skipCurrentElement();
        }
    }

    // Newer files keep several highlights as items.
    void readHighlights(TemplateObject &o)
    {
        // Items whose Condition is blank or whitespace are dropped. The rest are appended after
        // any highlight read from attributes.
        while (m_xml.readNextStartElement()) {
            const Attributes a = attributes();
            if (!a.value(QStringLiteral("Condition")).trimmed().isEmpty())
                o.highlights.push_back(readHighlight(a, QString()));
            m_xml.skipCurrentElement();
        }
    }

    ReportTemplate &m_out;
    bool m_legacy;
    bool m_sawReport = false;
    QXmlStreamReader m_xml;
};

// A lone "&" is not well-formed XML, yet such files exist.
QString escapeLoneAmpersands(const QString &text)
{
    // Matches "&" not followed by a numeric, hex or named reference. For example, "A & B" becomes
    // "A &amp; B", while "&amp;", "&#38;" and "&lt;" are left as they are.
    static const QRegularExpression lone(QStringLiteral("&(?!#[0-9]+;|#x[0-9A-Fa-f]+;|[A-Za-z][A-Za-z0-9]*;)"));
    QString out = text;
    out.replace(lone, QStringLiteral("&amp;"));
    return out;
}

} // namespace

bool TemplateReader::read(const QByteArray &bytes, ReportTemplate &result, QString *error)
{
    // Cleared first, so nothing from an earlier template remains. A failed read may still leave
    // partial data from the part read before the error.
    result = ReportTemplate();
    // Checked here as well as in readFile, so bytes from any source are held to the same limit.
    if (bytes.size() > MaxFileSize) {
        if (error)
            *error = tooLarge();
        return false;
    }
    bool legacy = false;
    const QString text = documentText(bytes, &legacy);
    QString message;
    Reader reader(result, legacy);
    if (!reader.run(text, &message)) {
        if (error)
            *error = message;
        return false;
    }
    return true;
}

QString TemplateReader::documentText(const QByteArray &bytes, bool *legacy)
{
    // Only a "?>" found after the first byte counts. Without one, indexOf gives -1, the
    // declaration is empty and the file is read as UTF-8.
    const qsizetype declarationEnd = bytes.indexOf("?>");
    const QByteArray declaration = declarationEnd > 0 ? bytes.left(declarationEnd) : QByteArray();
    *legacy = declaration.startsWith("<?xml") && !declaration.contains("standalone");
    // Latin-1 maps each byte to one character, so attributeText can later recover the exact bytes.
    QString text = *legacy ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    if (*legacy)
        text.replace(0, int(declarationEnd) + 2, QStringLiteral("<?xml version=\"1.0\"?>"));
    return escapeLoneAmpersands(text);
}

QString TemplateReader::tooLarge()
{
    // With the 16 MiB limit, the message shows 16.
    return QStringLiteral("Файл шаблона больше %1 МБ: такой шаблон не открывается").arg(MaxFileSize / (1024 * 1024));
}

// Older files keep attributes as 8-bit text and only the memo text as UTF-8; they
// were read byte for byte and are decoded here.
QString TemplateReader::attributeText(const QString &name, const QString &value, bool legacy)
{
    // Non-legacy values are already Unicode from the UTF-8 decode.
    if (!legacy)
        return value;
    // A character above 0xFF cannot come from a raw byte; it came from a character reference. The
    // value is then kept as written.
    for (QChar c : value)
        if (c.unicode() > 0xFF)
            return value;
    // Lossless for the check above, because every character is now at most 0xFF.
    const QByteArray bytes = value.toLatin1();
    if (name == QLatin1String("Text") || name == QLatin1String("Memo.Text"))
        return QString::fromUtf8(bytes);
    QStringDecoder cp1251("windows-1251");
    // If the windows-1251 codec is unavailable, the byte-for-byte Latin-1 text is returned.
    return cp1251.isValid() ? QString(cp1251(bytes)) : value;
}

bool TemplateReader::readFile(const QString &path, ReportTemplate &result, QString *error)
{
    QFile file(path);
    // A file that cannot be opened leaves result untouched; only the error is set.
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1").arg(path);
        return false;
    }
    // Refused before it is read into memory.
    if (file.size() > MaxFileSize) {
        result = ReportTemplate();
        if (error)
            *error = tooLarge();
        return false;
    }
    const bool ok = read(file.readAll(), result, error);
    // Set even when read fails, so the partial template still names the file it came from.
    result.sourcePath = path;
    return ok;
}
