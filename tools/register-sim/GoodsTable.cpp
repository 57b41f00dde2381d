/*
 * Keeps the goods table as the JSON text of each field, keyed by numeric code in a QMap, so goods
 * come out in code order. write runs each array element through check, which applies a per-key
 * rule table and then rejects unknown keys, and adds the mode's existence test before storing.
 * Refusals are collected into the answer rather than stopping the write. toJson writes the stored
 * texts back in keyOrder, and items turns them into the numbers the journal generator uses.
 */
#include "GoodsTable.h"

#include "JsonText.h"

#include <QRegularExpression>

namespace {

// Plain decimals only: an optional minus, digits and an optional fraction captured as group 2;
// exponents and a leading plus do not match.
const QRegularExpression numberText(QStringLiteral("^-?\\d+(\\.(\\d+))?$"));

// A JSON number without exponent, within [0, limit), with at most `decimals` decimals.
bool isAmount(const JsonValue &v, int decimals, double limit)
{
    if (!v.isNumber())
        return false;
    const auto m = numberText.match(v.value());
    // With two decimals, 12.345 fails because group 2 holds three digits; a negative value such as
    // -0 matches the pattern but is refused by the sign test.
    return m.hasMatch() && m.captured(2).size() <= decimals && !v.value().startsWith(u'-') &&
           v.value().toDouble() < limit;
}

bool isWhole(const JsonValue &v, qint64 low, qint64 high)
{
    // Fractions are refused, even 5.0, before conversion; ok is false when the digits do not fit a
    // qint64.
    if (!v.isNumber() || !numberText.match(v.value()).hasMatch() || v.value().contains(u'.'))
        return false;
    bool ok = false;
    const qint64 n = v.value().toLongLong(&ok);
    return ok && n >= low && n <= high;
}

// Digits written as a number or as a string; an empty string is a goods without that code.
bool isDigits(const JsonValue &v, int maxDigits)
{
    static const QRegularExpression digits(QStringLiteral("^\\d*$"));
    // The limit counts the value's text, so the same digits pass alike as a number or a string;
    // \d* also lets the empty text through.
    return (v.isNumber() || v.isString()) && v.value().size() <= maxDigits && digits.match(v.value()).hasMatch();
}

QString refusal(const QString &code, const QString &field, const QString &why)
{
    // An element without a code, such as one that is not an object, is reported with Code 0.
    return QStringLiteral("{\"Code\":%1,\"err\":{\"e\":%2,\"f\":%3}}")
        .arg(code.isEmpty() ? QStringLiteral("0") : code, JsonText::quoted(why), JsonText::quoted(field));
}

} // namespace

const QStringList &GoodsTable::keyOrder()
{
    static const QStringList keys{QStringLiteral("Code"), QStringLiteral("Name"),    QStringLiteral("Price"),
                                  QStringLiteral("Dep"),  QStringLiteral("Grp"),     QStringLiteral("Tax"),
                                  QStringLiteral("Qty"),  QStringLiteral("Flg"),     QStringLiteral("BarCode"),
                                  QStringLiteral("UktZed")};
    return keys;
}

std::pair<QString, QString> GoodsTable::check(const JsonValue &o, bool partial) const
{
    using Check = bool (*)(const JsonValue &);
    // Checked in this order, so the first failing key here is the one reported, and the first
    // eight entries are the required ones.
    static const QList<std::pair<QString, Check>> rules{
        {QStringLiteral("Code"), [](const JsonValue &v) { return isWhole(v, 1, 99999999999999); }},
        {QStringLiteral("Name"),
         [](const JsonValue &v) { return v.isString() && !v.value().isEmpty() && v.value().size() <= 128; }},
        {QStringLiteral("Price"), [](const JsonValue &v) { return isAmount(v, 2, 1e8); }},
        {QStringLiteral("Dep"), [](const JsonValue &v) { return isWhole(v, 0, 99); }},
        {QStringLiteral("Grp"), [](const JsonValue &v) { return isWhole(v, 0, 999); }},
        {QStringLiteral("Tax"), [](const JsonValue &v) { return isWhole(v, 0, 4); }},
        {QStringLiteral("Qty"), [](const JsonValue &v) { return isAmount(v, 3, 1e9); }},
        {QStringLiteral("Flg"), [](const JsonValue &v) { return isWhole(v, 0, 65535); }},
        {QStringLiteral("BarCode"), [](const JsonValue &v) { return isDigits(v, 14); }},
        {QStringLiteral("UktZed"), [](const JsonValue &v) { return isDigits(v, 10); }},
    };
    const int required = 8; // Code to Flg; BarCode and UktZed are optional
    for (int i = 0; i < rules.size(); ++i) {
        const auto &[key, valid] = rules[i];
        const JsonValue v = o[key];
        if (!v.isDefined()) {
            // In a partial (Change) write only Code, at index 0, stays required; any other missing
            // key keeps its stored value.
            if (i < required && !(partial && i > 0))
                return {key, QStringLiteral("missing")};
            continue;
        }
        // On a register without barcodes, a BarCode key is refused before its value is checked.
        if (key == QLatin1String("BarCode") && !m_barcodes)
            return {key, QStringLiteral("no such field")};
        if (!valid(v))
            return {key, QStringLiteral("bad value")};
    }
    // Unknown keys are looked for only after all known keys passed, so an object with a bad value
    // and a stray key reports the bad value.
    for (qsizetype i = 0; i < o.size(); ++i) {
        if (!keyOrder().contains(o.keyAt(i)))
            return {o.keyAt(i), QStringLiteral("no such field")};
    }
    return {};
}

QString GoodsTable::write(Write mode, const JsonValue &goods)
{
    // The table is cleared before any element is checked, so a Replace whose goods are all refused
    // leaves it empty.
    if (mode == Write::Replace)
        m_goods.clear();
    QStringList refused;
    for (qsizetype i = 0; i < goods.size(); ++i) {
        const JsonValue o = goods.at(i);
        if (!o.isObject()) {
            refused << refusal(QString(), QString(), QStringLiteral("not an object"));
            continue;
        }
        // Taken as written, before any check, so a bad code is echoed back in its refusal just as
        // it came.
        const QString code = o[QStringLiteral("Code")].jsonText();
        auto [field, why] = check(o, mode == Write::Change);
        const qint64 key = o[QStringLiteral("Code")].value().toLongLong();
        // Add and Replace refuse a code already stored, which also catches a code repeated within
        // one array; Change refuses a code not stored.
        if (field.isEmpty() && mode != Write::Change && m_goods.contains(key))
            std::tie(field, why) = std::pair(QStringLiteral("Code"), QStringLiteral("exists"));
        if (field.isEmpty() && mode == Write::Change && !m_goods.contains(key))
            std::tie(field, why) = std::pair(QStringLiteral("Code"), QStringLiteral("not found"));
        if (!field.isEmpty()) {
            refused << refusal(code, field, why);
            continue;
        }
        // Change merges the written keys over the stored ones; Add and Replace start a new entry.
        Fields &stored = m_goods[key];
        for (qsizetype k = 0; k < o.size(); ++k)
            stored.insert(o.keyAt(k), o.at(k).jsonText());
    }
    return QLatin1Char('[') + refused.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString GoodsTable::toJson() const
{
    QStringList objects;
    objects.reserve(m_goods.size());
    for (const Fields &fields : m_goods) {
        QStringList members;
        for (const QString &key : keyOrder()) {
            const auto it = fields.constFind(key);
            if (it != fields.constEnd())
                members << JsonText::quoted(key) + QLatin1Char(':') + it.value();
        }
        objects << QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
    }
    return QLatin1Char('[') + objects.join(QLatin1Char(',')) + QLatin1Char(']');
}

QList<GoodsTable::Item> GoodsTable::items() const
{
    QList<Item> list;
    for (const Fields &fields : m_goods) {
        Item item;
        item.code = fields.value(QStringLiteral("Code"));
        // Name is kept as JSON text with its quotes, so it is parsed back to get the plain string.
        item.name = JsonValue::parse(fields.value(QStringLiteral("Name"))).value();
        // Price text to hundredths, rounded: 12.5 gives 1250.
        item.priceHundredths = qRound64(fields.value(QStringLiteral("Price")).toDouble() * 100);
        item.tax = fields.value(QStringLiteral("Tax")).toInt();
        list << item;
    }
    return list;
}
