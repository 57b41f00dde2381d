/*
 * Converts between the register's goods objects in JSON and the cells of a grid row, in both
 * directions, and holds the per-firmware choices both directions depend on. Reading goes through
 * goodsArray, then rowFromJson for each element. Writing checks cells with isBlank, numberText and
 * isNumber, then builds the text with goodsObject, escapeName, sendsBarcode and writtenUktZed. The
 * key list gives the column order, and rowFromJson fills its cells in that same order.
 */
#include "goods/GoodsWire.h"

#include "core/Json.h"
#include "goods/GoodsGrid.h"
#include "goods/GridLimits.h"

#include <QRegularExpression>

namespace GoodsWire {
namespace {

// An empty value becomes a single blank so the cell is not empty; isBlank later treats it as empty
// again for the write.
QString filled(const QString &text) { return text.isEmpty() ? QStringLiteral(" ") : text; }

// Only the first comma changes: "1,234,5" becomes "1.234,5", which isNumber still rejects.
QString firstCommaAsPoint(QString text)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    return text;
}

// Unlike trimmed(), this strips only the left side, and it also strips control characters below a
// blank.
QString trimLeft(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] <= QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

} // namespace

int columnsFor(const QString &deviceVersion)
{
    // Versions are compared as exact texts, so any version not in this list gets 10 columns.
    static const QStringList noBarcode = {QStringLiteral("BEP:V.480"), QStringLiteral("BEP:V.480.01"),
                                          QStringLiteral("BEP:V.480.02")};
    return noBarcode.contains(deviceVersion) ? 9 : 10;
}

namespace
{
const QStringList &keys()
{
    // The position of each key is its column number, 0 to 9; keyOf gives an empty text past the
    // end and columnOf gives -1 for an unknown key.
    static const QStringList all = {QStringLiteral("Code"),   QStringLiteral("UktZed"), QStringLiteral("Name"),
                                    QStringLiteral("Price"),  QStringLiteral("Dep"),    QStringLiteral("Grp"),
                                    QStringLiteral("Tax"),    QStringLiteral("Qty"),    QStringLiteral("Flg"),
                                    QStringLiteral("BarCode")};
    return all;
}
} // namespace

QString keyOf(int column)
{
    return keys().value(column);
}

int columnOf(const QString &key)
{
    return int(keys().indexOf(key));
}

bool usesUktZedKey(const QString &deviceVersion)
{
    static const QStringList ownKey = {QStringLiteral("BEP:V.480.02"), QStringLiteral("MG-02"),
                                       QStringLiteral("MG-01.01"), QStringLiteral("MG-07.02"),
                                       QStringLiteral("MG-07.03")};
    return ownKey.contains(deviceVersion);
}

MappedRow rowFromJson(const JsonValue &object)
{
    MappedRow row;
    QStringList &cells = row.cells;
    // Appends a cell only when the key exists; a false return makes the caller stop, leaving the
    // cells filled so far.
    auto take = [&](const char *key, bool asJsonText) {
        const JsonValue v = object[QString::fromLatin1(key)];
        if (!v.isDefined())
            return false;
        cells.append(filled(asJsonText ? v.jsonText() : v.value()));
        return true;
    };
    if (!object.isObject() || !take("Code", false))
        return row;
    const JsonValue nameValue = object[QStringLiteral("Name")];
    if (!nameValue.isDefined())
        return row;
    QString name = nameValue.value();
    // Turns the escaped quote and slash sequences left in the name back into plain characters.
    name.replace(QStringLiteral("\\\""), QStringLiteral("\"")).replace(QStringLiteral("\\/"), QStringLiteral("/"));
    // The name is split at its first "#" only: "1234# Milk" gives UKT ZED "1234" and name "Milk",
    // and "#Milk" gives UKT ZED " ".
    const qsizetype hash = name.indexOf(QLatin1Char('#'));
    if (hash >= 0) {
        cells.append(filled(name.left(hash)));
        cells.append(filled(trimLeft(name.mid(hash + 1))));
    } else {
        const JsonValue ukt = object[QStringLiteral("UktZed")];
        cells.append(filled(ukt.isDefined() ? ukt.value() : QString()));
        cells.append(filled(name));
    }
    // The order of these calls is the cell order after the name, and the first missing key ends
    // the row as incomplete.
    if (!take("Price", true) || !take("Dep", false) || !take("Grp", false) || !take("Tax", false)
        || !take("Qty", true) || !take("Flg", false))
        return row;
    // A missing barcode still leaves the row complete, with a truly empty cell rather than a
    // blank.
    if (!take("BarCode", false))
        cells.append(QString());
    row.complete = true;
    return row;
}

JsonValue goodsArray(const QString &answer, QString *error)
{
    const JsonValue goods = JsonValue::parse(answer, error);
    if (!goods.isArray()) {
        // parse may already have set a reason; error must not be null.
        if (error->isEmpty())
            *error = QStringLiteral("ожидался массив JSON");
        return {};
    }
    // A hostile answer of tiny objects could otherwise fill gigabytes of cells.
    if (goods.size() >= GridLimits::MaxRows) {
        *error =
            QStringLiteral("товаров в ответе %1, таблица вмещает %2").arg(goods.size()).arg(GridLimits::MaxRows - 1);
        // Row 0 is the title row, so MaxRows - 1 goods fit, and an answer of exactly MaxRows goods
        // is refused.
        return {};
    }
    return goods;
}

bool isBlank(const QString &cell)
{
    return cell.trimmed().isEmpty();
}

QString numberText(int column, const QString &cell)
{
    return column == GoodsGrid::Price || column == GoodsGrid::Qty ? firstCommaAsPoint(cell) : cell;
}

bool isNumber(const QString &text)
{
    // " -12.50 " matches; "1.", ".5", "+3" and "1e3" do not.
    static const QRegularExpression number(QStringLiteral("^ *-?[0-9]+(\\.[0-9]+)? *$"));
    return number.match(text).hasMatch();
}

bool sendsBarcode(const QString &cell)
{
    const QString code = cell.trimmed();
    // " 0 " counts as "0" after trimming.
    return !code.isEmpty() && code != QStringLiteral("0");
}

bool holdsUktZed(const QString &cell)
{
    // A single character such as "7" is not taken as a code.
    return cell.trimmed().size() > 1;
}

QString writtenUktZed(const QString &cell, bool uktZedKey)
{
    // With its own key, a cell of " " goes out as "0"; without the key, the cell goes out
    // unchanged.
    return uktZedKey && !holdsUktZed(cell) ? QStringLiteral("0") : cell;
}

QString escapeName(const QString &name)
{
    QString s;
    s.reserve(name.size());
    for (QChar c : name) {
        if (c == QLatin1Char('\\'))
            s += QLatin1Char('/');
        else if (c == QLatin1Char('"'))
            s += QStringLiteral("\\\"");
        else if (c.unicode() < 0x20) // a line break from a file would end the JSON string
            s += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            s += c;
    }
    return s;
}

QString goodsObject(const QStringList &cells, bool uktZedKey, bool barcodes)
{
    // value() gives an empty text for a column the row lacks, such as the barcode of a 9-column
    // grid.
    auto at = [&](int column) { return cells.value(column); };
    QString name = at(GoodsGrid::Name);
    // Builds the same "code# name" form that rowFromJson splits apart again.
    if (!uktZedKey && holdsUktZed(at(GoodsGrid::UktZed)))
        name = at(GoodsGrid::UktZed) + QStringLiteral("# ") + name;
    name = escapeName(name);
    // Number cells are pasted unquoted, so the text is valid JSON only if refuseNonNumbers has
    // passed these columns first.
    QString o = QStringLiteral("{\"Code\":") + at(GoodsGrid::Code);
    o += QStringLiteral(",\"Name\":\"") + name;
    o += QStringLiteral("\",\"Price\":") + firstCommaAsPoint(at(GoodsGrid::Price));
    o += QStringLiteral(",\"Dep\":") + at(GoodsGrid::Dep);
    o += QStringLiteral(",\"Grp\":") + at(GoodsGrid::Grp);
    o += QStringLiteral(",\"Tax\":") + at(GoodsGrid::Tax);
    o += QStringLiteral(",\"Qty\":") + firstCommaAsPoint(at(GoodsGrid::Qty));
    o += QStringLiteral(",\"Flg\":") + at(GoodsGrid::Flg);
    if (barcodes && sendsBarcode(at(GoodsGrid::BarCode)))
        o += QStringLiteral(",\"BarCode\":") + at(GoodsGrid::BarCode);
    if (uktZedKey)
        o += QStringLiteral(",\"UktZed\":") + at(GoodsGrid::UktZed);
    o += QLatin1Char('}');
    return o;
}

} // namespace GoodsWire
