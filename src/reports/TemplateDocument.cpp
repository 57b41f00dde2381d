#include "reports/TemplateDocument.h"

#include "reports/ReportFile.h"
#include "reports/TemplateReader.h"
#include "reports/TemplateWriter.h"

#include <QFile>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <functional>

namespace
{

const QStringList BandNames{
    QStringLiteral("TfrxReportTitle"), QStringLiteral("TfrxPageHeader"),    QStringLiteral("TfrxPageFooter"),
    QStringLiteral("TfrxHeader"),      QStringLiteral("TfrxFooter"),        QStringLiteral("TfrxMasterData"),
    QStringLiteral("TfrxDetailData"),  QStringLiteral("TfrxSubdetailData"), QStringLiteral("TfrxGroupHeader"),
    QStringLiteral("TfrxGroupFooter"), QStringLiteral("TfrxReportSummary"), QStringLiteral("TfrxChild")};
const QStringList ObjectNames{QStringLiteral("TfrxMemoView"), QStringLiteral("TfrxSysMemoView"),
                              QStringLiteral("TfrxLineView"), QStringLiteral("TfrxShapeView"),
                              QStringLiteral("TfrxPictureView")};
// Elements nested deeper than any template nests them are refused: reading
// them would go down the machine stack.
constexpr int MaxDepth = 64;

bool readElement(QXmlStreamReader &xml, TemplateDocument::Element &element, bool legacy, int depth = 0)
{
    if (depth > MaxDepth) {
        xml.raiseError(QStringLiteral("элементы вложены глубже %1 уровней").arg(MaxDepth));
        return false;
    }
    element.name = xml.name().toString();
    for (const QXmlStreamAttribute &a : xml.attributes()) {
        const QString name = a.qualifiedName().toString();
        element.attributes.append({name, TemplateReader::attributeText(name, a.value().toString(), legacy)});
    }
    while (xml.readNextStartElement()) {
        element.children.emplace_back();
        if (!readElement(xml, element.children.back(), legacy, depth + 1))
            return false;
    }
    return !xml.hasError();
}

void writeElement(QXmlStreamWriter &xml, const TemplateDocument::Element &element)
{
    xml.writeStartElement(element.name);
    for (const auto &[key, value] : element.attributes)
        xml.writeAttribute(key, value);
    for (const TemplateDocument::Element &child : element.children)
        writeElement(xml, child);
    xml.writeEndElement();
}

} // namespace

QString TemplateDocument::Element::attribute(const QString &key, const QString &fallback) const
{
    for (const auto &[k, v] : attributes)
        if (k == key)
            return v;
    return fallback;
}

void TemplateDocument::Element::setAttribute(const QString &key, const QString &value)
{
    for (auto &[k, v] : attributes)
        if (k == key) {
            v = value;
            return;
        }
    attributes.append({key, value});
}

void TemplateDocument::Element::removeAttribute(const QString &key)
{
    attributes.removeIf([&key](const std::pair<QString, QString> &a) { return a.first == key; });
}

bool TemplateDocument::load(const QByteArray &bytes, QString *error)
{
    ReportTemplate check;
    if (!TemplateReader::read(bytes, check, error))
        return false;
    bool legacy = false;
    QXmlStreamReader xml(TemplateReader::documentText(bytes, &legacy));
    Element root;
    if (!xml.readNextStartElement() || !readElement(xml, root, legacy)) {
        if (error)
            *error = QStringLiteral("Ошибка в шаблоне отчёта: %1").arg(xml.errorString());
        return false;
    }
    m_root = std::move(root);
    return true;
}

bool TemplateDocument::loadFile(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось открыть файл %1").arg(path);
        return false;
    }
    if (file.size() > TemplateReader::MaxFileSize) {
        if (error)
            *error = TemplateReader::tooLarge();
        return false;
    }
    return load(file.readAll(), error);
}

TemplateDocument TemplateDocument::fromTemplate(const ReportTemplate &tpl)
{
    TemplateDocument document;
    document.load(TemplateWriter::toXml(tpl), nullptr);
    return document;
}

QByteArray TemplateDocument::toXml() const
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    xml.writeStartDocument(QStringLiteral("1.0"), false);
    writeElement(xml, m_root);
    xml.writeEndDocument();
    return out;
}

bool TemplateDocument::save(const QString &path, QString *error) const
{
    return ReportFile::write(path, toXml(), error);
}

bool TemplateDocument::toTemplate(ReportTemplate &tpl, QString *error) const
{
    return TemplateReader::read(toXml(), tpl, error);
}

int TemplateDocument::pageCount() const
{
    return int(std::count_if(m_root.children.begin(), m_root.children.end(),
                             [](const Element &e) { return e.name == QLatin1String("TfrxReportPage"); }));
}

TemplateDocument::Element &TemplateDocument::page(int page)
{
    for (Element &e : m_root.children)
        if (e.name == QLatin1String("TfrxReportPage") && page-- == 0)
            return e;
    Q_ASSERT_X(false, "TemplateDocument::page", "no such page");
    return m_root;
}

std::vector<TemplateDocument::Element *> TemplateDocument::bands(int pageIndex)
{
    std::vector<Element *> out;
    for (Element &e : page(pageIndex).children)
        if (isBand(e.name))
            out.push_back(&e);
    return out;
}

std::vector<TemplateDocument::Element *> TemplateDocument::objects(Element &band)
{
    std::vector<Element *> out;
    for (Element &e : band.children)
        if (isObject(e.name))
            out.push_back(&e);
    return out;
}

TemplateDocument::Element &TemplateDocument::addMemo(Element &band, const QRectF &rect, const QString &text)
{
    Element memo;
    memo.name = QStringLiteral("TfrxMemoView");
    memo.setAttribute(QStringLiteral("Name"), freeName(QStringLiteral("Memo")));
    memo.setAttribute(QStringLiteral("Left"), number(rect.left()));
    memo.setAttribute(QStringLiteral("Top"), number(rect.top()));
    memo.setAttribute(QStringLiteral("Width"), number(rect.width()));
    memo.setAttribute(QStringLiteral("Height"), number(rect.height()));
    memo.setAttribute(QStringLiteral("Text"), text);
    band.children.push_back(std::move(memo));
    return band.children.back();
}

TemplateDocument::Element &TemplateDocument::addBand(int pageIndex, const QString &elementName, double height)
{
    Element &p = page(pageIndex);
    double bottom = 0;
    for (const Element *b : bands(pageIndex))
        bottom = std::max(bottom,
                          number(b->attribute(QStringLiteral("Top"))) + number(b->attribute(QStringLiteral("Height"))));
    const double width = (number(p.attribute(QStringLiteral("PaperWidth")), 210) -
                          number(p.attribute(QStringLiteral("LeftMargin")), 10) -
                          number(p.attribute(QStringLiteral("RightMargin")), 10)) *
                         ReportPixelsPerMm;
    Element band;
    band.name = elementName;
    QString prefix = elementName.mid(4); // "TfrxMasterData" -> "MasterData"
    band.setAttribute(QStringLiteral("Name"), freeName(prefix));
    band.setAttribute(QStringLiteral("Height"), number(height));
    band.setAttribute(QStringLiteral("Left"), QStringLiteral("0"));
    // Bands sit a little apart in the designer so that their order by Top is clear.
    band.setAttribute(QStringLiteral("Top"), number(bottom + 20));
    band.setAttribute(QStringLiteral("Width"), number(width));
    p.children.push_back(std::move(band));
    return p.children.back();
}

void TemplateDocument::remove(int pageIndex, const Element *element)
{
    Element &p = page(pageIndex);
    auto erase = [element](std::vector<Element> &list) {
        const auto it = std::find_if(list.begin(), list.end(), [element](const Element &e) { return &e == element; });
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    };
    if (erase(p.children))
        return;
    for (Element &band : p.children)
        if (erase(band.children))
            return;
}

QString TemplateDocument::freeName(const QString &prefix) const
{
    QSet<QString> used;
    std::function<void(const Element &)> collect = [&](const Element &e) {
        used.insert(e.attribute(QStringLiteral("Name")));
        for (const Element &child : e.children)
            collect(child);
    };
    collect(m_root);
    for (int i = 1;; ++i)
        if (!used.contains(prefix + QString::number(i)))
            return prefix + QString::number(i);
}

bool TemplateDocument::isBand(const QString &elementName)
{
    return BandNames.contains(elementName);
}

bool TemplateDocument::isObject(const QString &elementName)
{
    return ObjectNames.contains(elementName);
}

QString TemplateDocument::number(double value)
{
    QString text = QString::number(value, 'f', 5);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

double TemplateDocument::number(const QString &text, double fallback)
{
    bool ok = false;
    const double v = QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? v : fallback;
}
