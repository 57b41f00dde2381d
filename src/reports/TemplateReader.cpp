#include "reports/TemplateReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QXmlStreamReader>

namespace {

using Attributes = QHash<QString, QString>;

double number(const Attributes &a, const QString &key, double fallback = 0)
{
    const QString text = a.value(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    // Files carry the decimal separator of the machine that saved them.
    const double v = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : fallback;
}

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
    if (!a.contains(key))
        return fallback;
    bool ok = false;
    const qint64 v = a.value(key).toLongLong(&ok);
    if (!ok)
        return fallback;
    if (v == 536870911)
        return {};
    if (v < 0)
        return system;
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

void readFont(const Attributes &a, ReportFont &font)
{
    if (a.contains(QStringLiteral("Font.Name")))
        font.family = a.value(QStringLiteral("Font.Name"));
    if (a.contains(QStringLiteral("Font.Height")))
        font.pointSize = std::abs(number(a, QStringLiteral("Font.Height"))) * 72.0 / 96.0;
    else if (a.contains(QStringLiteral("Font.Size")))
        font.pointSize = number(a, QStringLiteral("Font.Size"), font.pointSize);
    if (a.contains(QStringLiteral("Font.Style"))) {
        const int style = a.value(QStringLiteral("Font.Style")).toInt();
        font.bold = style & 1;
        font.italic = style & 2;
        font.underline = style & 4;
        font.strikeOut = style & 8;
    }
    font.color = color(a, QStringLiteral("Font.Color"), font.color, Qt::black);
    if (!font.color.isValid())
        font.color = Qt::black;
}

void readFrame(const Attributes &a, ReportFrame &frame)
{
    frame.sides = a.value(QStringLiteral("Frame.Typ"), QStringLiteral("0")).toInt();
    frame.width = number(a, QStringLiteral("Frame.Width"), 1);
    frame.color = color(a, QStringLiteral("Frame.Color"), Qt::black, Qt::black);
    const QString style = a.value(QStringLiteral("Frame.Style"));
    frame.style = style == QLatin1String("fsDash") ? Qt::DashLine
                : style == QLatin1String("fsDot") ? Qt::DotLine
                : style == QLatin1String("fsDashDot") ? Qt::DashDotLine
                : style == QLatin1String("fsDashDotDot") ? Qt::DashDotDotLine
                                                      : Qt::SolidLine;
    frame.isDouble = style == QLatin1String("fsDouble");
}

QRectF geometry(const Attributes &a)
{
    return {number(a, QStringLiteral("Left")), number(a, QStringLiteral("Top")), number(a, QStringLiteral("Width")),
            number(a, QStringLiteral("Height"))};
}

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
        {QStringLiteral("TfrxGroupHeader"), TemplateBand::GroupHeader},
        {QStringLiteral("TfrxGroupFooter"), TemplateBand::GroupFooter},
        {QStringLiteral("TfrxReportSummary"), TemplateBand::ReportSummary},
        {QStringLiteral("TfrxChild"), TemplateBand::Child},
    };
    return kinds;
}

// Standard Windows paper codes, portrait, in millimetres.
QSizeF paperOfCode(int code)
{
    switch (code) {
    case 1: return {215.9, 279.4};
    case 8: return {297, 420};
    case 11: return {148, 210};
    default: return {210, 297};
    }
}

class Reader {
public:
    Reader(ReportTemplate &out, bool legacy) : m_out(out), m_legacy(legacy) {}

    bool run(const QString &text, QString *error)
    {
        m_xml.addData(text);
        while (!m_xml.atEnd()) {
            m_xml.readNext();
            if (m_xml.isStartElement()) {
                if (m_xml.name() != QLatin1String("TfrxReport")) {
                    *error = QStringLiteral("Файл не является шаблоном отчёта");
                    return false;
                }
                readReport();
            }
        }
        if (m_xml.hasError()) {
            *error = QStringLiteral("Ошибка в шаблоне отчёта (строка %1): %2")
                         .arg(m_xml.lineNumber())
                         .arg(m_xml.errorString());
            return false;
        }
        if (!m_sawReport) {
            *error = QStringLiteral("Файл не является шаблоном отчёта");
            return false;
        }
        return true;
    }

private:
    Attributes attributes()
    {
        Attributes a;
        for (const QXmlStreamAttribute &attr : m_xml.attributes()) {
            const QString name = attr.name().toString();
            a.insert(name, TemplateReader::attributeText(name, attr.value().toString(), m_legacy));
        }
        return a;
    }

    void noteEvents(const Attributes &a, const QString &owner)
    {
        for (auto it = a.begin(); it != a.end(); ++it)
            if (it.key().startsWith(QLatin1String("On")) && !it.value().isEmpty())
                m_out.skipped << QStringLiteral("обработчик события %1.%2 (%3)").arg(owner, it.key(), it.value());
    }

    void skipElement(const QString &what)
    {
        const QString name = m_xml.attributes().value(QLatin1String("Name")).toString();
        m_out.skipped << (name.isEmpty() ? what : QStringLiteral("%1 «%2»").arg(what, name));
        m_xml.skipCurrentElement();
    }

    void readReport()
    {
        m_sawReport = true;
        const Attributes a = attributes();
        static const QRegularExpression emptyScript(QStringLiteral("^\\s*begin\\s*end\\.?\\s*$"),
                                                    QRegularExpression::CaseInsensitiveOption);
        const QString script = a.value(QStringLiteral("ScriptText.Text"));
        if (!script.trimmed().isEmpty() && !emptyScript.match(script).hasMatch())
            m_out.skipped << QStringLiteral("скрипт отчёта");
        noteEvents(a, QStringLiteral("Report"));
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("Datasets"))
                readDatasets();
            else if (name == QLatin1String("Variables"))
                readVariables();
            else if (name == QLatin1String("TfrxReportPage"))
                readPage();
            else if (name == QLatin1String("TfrxDataPage"))
                skipElement(QStringLiteral("страница запросов TfrxDataPage"));
            else if (name == QLatin1String("TfrxDialogPage"))
                skipElement(QStringLiteral("диалоговая страница TfrxDialogPage"));
            else
                skipElement(name.toString());
        }
    }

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

    void readPage()
    {
        const Attributes a = attributes();
        TemplatePage page;
        page.name = a.value(QStringLiteral("Name"));
        const bool landscape = a.value(QStringLiteral("Orientation")) == QLatin1String("poLandscape");
        QSizeF paper = paperOfCode(a.value(QStringLiteral("PaperSize"), QStringLiteral("9")).toInt());
        if (landscape)
            paper.transpose();
        // Explicit sizes already have width and height swapped for landscape.
        page.paperMm = {number(a, QStringLiteral("PaperWidth"), paper.width()),
                        number(a, QStringLiteral("PaperHeight"), paper.height())};
        page.marginsMm = {number(a, QStringLiteral("LeftMargin"), 10), number(a, QStringLiteral("TopMargin"), 10),
                          number(a, QStringLiteral("RightMargin"), 10), number(a, QStringLiteral("BottomMargin"), 10)};
        readFont(a, page.font);
        noteEvents(a, page.name);
        while (m_xml.readNextStartElement()) {
            const QString name = m_xml.name().toString();
            const auto kind = bandKinds().find(name);
            if (kind == bandKinds().end()) {
                skipElement(name);
                continue;
            }
            page.bands.push_back(readBand(*kind, page.font));
        }
        m_out.pages.push_back(std::move(page));
    }

    TemplateBand readBand(TemplateBand::Kind kind, const ReportFont &pageFont)
    {
        const Attributes a = attributes();
        TemplateBand band;
        band.kind = kind;
        band.name = a.value(QStringLiteral("Name"));
        band.top = number(a, QStringLiteral("Top"));
        band.height = number(a, QStringLiteral("Height"));
        band.dataSet = a.value(QStringLiteral("DataSetName"), a.value(QStringLiteral("DataSet")));
        band.rowCount = a.value(QStringLiteral("RowCount")).toInt();
        band.condition = a.value(QStringLiteral("Condition"));
        band.startNewPage = boolean(a, QStringLiteral("StartNewPage"), false);
        band.keepTogether = boolean(a, QStringLiteral("KeepTogether"), false);
        band.printOnFirstPage = boolean(a, QStringLiteral("PrintOnFirstPage"), true);
        band.printOnLastPage = boolean(a, QStringLiteral("PrintOnLastPage"), true);
        band.reprintOnNewPage = boolean(a, QStringLiteral("ReprintOnNewPage"), false);
        band.child = a.value(QStringLiteral("Child"));
        band.parentFont = boolean(a, QStringLiteral("ParentFont"), true);
        band.font = pageFont;
        if (!band.parentFont)
            readFont(a, band.font);
        noteEvents(a, band.name);
        while (m_xml.readNextStartElement()) {
            const auto name = m_xml.name();
            if (name == QLatin1String("TfrxMemoView") || name == QLatin1String("TfrxSysMemoView"))
                band.objects.push_back(readObject(TemplateObject::Memo, band.font));
            else if (name == QLatin1String("TfrxLineView"))
                band.objects.push_back(readObject(TemplateObject::Line, band.font));
            else if (name == QLatin1String("TfrxShapeView"))
                band.objects.push_back(readObject(TemplateObject::Shape, band.font));
            else
                skipElement(name.toString());
        }
        return band;
    }

    TemplateObject readObject(TemplateObject::Kind kind, const ReportFont &bandFont)
    {
        const Attributes a = attributes();
        TemplateObject o;
        o.kind = kind;
        o.name = a.value(QStringLiteral("Name"));
        o.rect = geometry(a);
        o.text = a.value(QStringLiteral("Text"));
        o.dataSet = a.value(QStringLiteral("DataSetName"), a.value(QStringLiteral("DataSet")));
        o.dataField = a.value(QStringLiteral("DataField"));
        o.parentFont = boolean(a, QStringLiteral("ParentFont"), true);
        ReportItemStyle &s = o.style;
        s.font = bandFont;
        if (!o.parentFont)
            readFont(a, s.font);
        const QString h = a.value(QStringLiteral("HAlign"));
        s.hAlign = h == QLatin1String("haRight") ? ReportItemStyle::AlignRight
                 : h == QLatin1String("haCenter") ? ReportItemStyle::AlignCenter
                 : h == QLatin1String("haBlock") ? ReportItemStyle::AlignBlock
                                                 : ReportItemStyle::AlignLeft;
        const QString v = a.value(QStringLiteral("VAlign"));
        s.vAlign = v == QLatin1String("vaCenter") ? ReportItemStyle::AlignMiddle
                 : v == QLatin1String("vaBottom") ? ReportItemStyle::AlignBottom
                                                  : ReportItemStyle::AlignTop;
        s.wordWrap = boolean(a, QStringLiteral("WordWrap"), true);
        s.gapX = number(a, QStringLiteral("GapX"), 2);
        s.gapY = number(a, QStringLiteral("GapY"), 1);
        s.fill = color(a, QStringLiteral("Fill.BackColor"), color(a, QStringLiteral("Color"), {}, {}), {});
        readFrame(a, s.frame);
        const QString shape = a.value(QStringLiteral("Shape"));
        o.shape = shape == QLatin1String("skRoundRectangle") ? TemplateObject::RoundRectangle
                : shape == QLatin1String("skEllipse") ? TemplateObject::Ellipse
                                                      : TemplateObject::Rectangle;
        const QString fk = a.value(QStringLiteral("DisplayFormat.Kind"));
        o.format.kind = fk == QLatin1String("fkNumeric") ? TemplateFormat::Numeric
                      : fk == QLatin1String("fkDateTime") ? TemplateFormat::DateTime
                      : fk == QLatin1String("fkBoolean") ? TemplateFormat::Boolean
                                                         : TemplateFormat::Text;
        o.format.pattern = a.value(QStringLiteral("DisplayFormat.FormatStr"));
        o.format.decimalSeparator = a.value(QStringLiteral("DisplayFormat.DecimalSeparator"));
        noteEvents(a, o.name);
        while (m_xml.readNextStartElement())
            skipElement(m_xml.name().toString());
        return o;
    }

    ReportTemplate &m_out;
    bool m_legacy;
    bool m_sawReport = false;
    QXmlStreamReader m_xml;
};

// A lone "&" is not well-formed XML, yet such files exist.
QString escapeLoneAmpersands(const QString &text)
{
    static const QRegularExpression lone(QStringLiteral("&(?!#[0-9]+;|#x[0-9A-Fa-f]+;|[A-Za-z][A-Za-z0-9]*;)"));
    QString out = text;
    out.replace(lone, QStringLiteral("&amp;"));
    return out;
}

} // namespace

bool TemplateReader::read(const QByteArray &bytes, ReportTemplate &result, QString *error)
{
    result = ReportTemplate();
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
    const qsizetype declarationEnd = bytes.indexOf("?>");
    const QByteArray declaration = declarationEnd > 0 ? bytes.left(declarationEnd) : QByteArray();
    *legacy = declaration.startsWith("<?xml") && !declaration.contains("standalone");
    QString text = *legacy ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    if (*legacy)
        text.replace(0, int(declarationEnd) + 2, QStringLiteral("<?xml version=\"1.0\"?>"));
    return escapeLoneAmpersands(text);
}

// Older files keep attributes as 8-bit text and only the memo text as UTF-8; they
// were read byte for byte and are decoded here.
QString TemplateReader::attributeText(const QString &name, const QString &value, bool legacy)
{
    if (!legacy)
        return value;
    for (QChar c : value)
        if (c.unicode() > 0xFF)
            return value;
    const QByteArray bytes = value.toLatin1();
    if (name == QLatin1String("Text"))
        return QString::fromUtf8(bytes);
    QStringDecoder cp1251("windows-1251");
    return cp1251.isValid() ? QString(cp1251(bytes)) : value;
}

bool TemplateReader::readFile(const QString &path, ReportTemplate &result, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1").arg(path);
        return false;
    }
    const bool ok = read(file.readAll(), result, error);
    result.sourcePath = path;
    return ok;
}
