/*
 * Compares the grid's goods rows with the register's rows. For each side it builds the row that a
 * write would send and a read would give back, then compares them column by column. compare
 * indexes the register rows by code, walks the grid rows and marks each one as skipped, new,
 * unchanged or changed, then lists the register rows that no grid row matched. Result holds the
 * counts, one state per grid row and the differences; lines() turns these into list lines and
 * summary() into one text. Numbers compare through canonicalNumber, so texts that differ only in
 * leading or trailing zeros count as equal.
 */
#include "goods/GoodsCompare.h"

#include "core/Json.h"
#include "goods/GoodsGrid.h"
#include "goods/GoodsWire.h"

#include <QHash>
#include <algorithm>

namespace GoodsCompare
{
namespace
{

// The cells of the model's columns, padded to the full row.
QStringList modelCells(QStringList cells, const Rules &rules)
{
    // Cells past the model's column count are cleared rather than kept. Padding keeps every index
    // below ColumnCount valid for the lookups that follow.
    cells = cells.mid(0, rules.columns);
    while (cells.size() < GoodsGrid::ColumnCount)
        cells.append(QString());
    return cells;
}

// The row as the register will hold it once the write has sent it: the goods
// object the write builds, mapped back as a read maps it. A row that does not
// make a readable object (a register value that is no number) stays as it is.
QStringList afterWrite(const QStringList &cells, const Rules &rules)
{
    QStringList sent = cells;
    sent[GoodsGrid::UktZed] = GoodsWire::writtenUktZed(sent.at(GoodsGrid::UktZed), rules.uktZedKey);
    const GoodsWire::MappedRow back =
        GoodsWire::rowFromJson(JsonValue::parse(GoodsWire::goodsObject(sent, rules.uktZedKey, rules.barcodes)));
    return back.complete ? back.cells : sent;
}

bool isNumberColumn(int column, const Rules &rules)
{
    if (column == GoodsGrid::Name)
        return false;
    // In front of the name the code is a part of a text.
    return column != GoodsGrid::UktZed || rules.uktZedKey;
}

bool sameValue(int column, const QString &a, const QString &b, const Rules &rules)
{
    // Blank against blank counts as equal, and blank against a value never does, whatever the
    // column.
    if (GoodsWire::isBlank(a) || GoodsWire::isBlank(b))
        return GoodsWire::isBlank(a) && GoodsWire::isBlank(b);
    return isNumberColumn(column, rules) ? sameNumber(a, b) : a == b;
}

QString shown(const QString &cell)
{
    return GoodsWire::isBlank(cell) ? QString() : cell;
}

// The decimal number in its shortest text: no leading zeros before the point,
// no trailing ones after it; null when the text is no plain decimal number
// (digits with an optional minus and decimal part, blanks around).
QString canonicalNumber(const QString &text)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(QLatin1Char('-'));
    const qsizetype point = t.indexOf(QLatin1Char('.'));
    // The whole part runs from just after the minus up to the point, or to the end of the text
    // when there is no point.
    QString whole = t.mid(negative ? 1 : 0, point < 0 ? -1 : point - (negative ? 1 : 0));
    QString fraction = point < 0 ? QString() : t.mid(point + 1);
    auto digitsOnly = [](const QString &part) {
        return std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    };
    // These give null: an empty whole part (".5", "-"), any character that is not a digit ("+5",
    // "1e3"), or a point with nothing or non-digits after it ("5.").
    if (whole.isEmpty() || !digitsOnly(whole) || (point >= 0 && (fraction.isEmpty() || !digitsOnly(fraction))))
        return {};
    // Example: "012.500" splits into whole "012" and fraction "500", which trim to "12" and "5",
    // giving "12.5"; "-007" gives "-7".
    while (whole.size() > 1 && whole.front() == u'0')
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    // Zero loses its sign here: "-0" and "-0.00" both give "0", so they compare equal to "0".
    if (whole == QLatin1String("0") && fraction.isEmpty())
        return whole;
    return (negative ? QStringLiteral("-") : QString()) + whole +
           (fraction.isEmpty() ? QString() : QLatin1Char('.') + fraction);
}

} // namespace

Rules Rules::of(const QString &deviceVersion, bool barcodes)
{
    return {GoodsWire::usesUktZedKey(deviceVersion), barcodes, GoodsWire::columnsFor(deviceVersion)};
}

QString Result::summary() const
{
    return QStringLiteral("новых: %1, изменённых: %2, без изменений: %3, только в РРО: %4")
        .arg(added)
        .arg(changed)
        .arg(unchanged)
        .arg(registerOnly);
}

QList<Line> Result::lines() const
{
    QList<Line> all;
    for (const Difference &d : differences) {
        switch (d.kind) {
        case Difference::New:
            all.append({d.kind, d.code, QStringLiteral("новый"), QString(), d.name, d.row});
            break;
        case Difference::RegisterOnly:
            all.append({d.kind, d.code, QStringLiteral("только в РРО"), d.name, QString(), d.row});
            break;
        case Difference::Changed:
            for (const FieldChange &f : d.fields)
                all.append({d.kind, d.code, GoodsGrid::titles().value(f.column), f.registerValue, f.gridValue, d.row});
            break;
        }
    }
    return all;
}

bool sameNumber(const QString &a, const QString &b)
{
    const QString x = canonicalNumber(a);
    const QString y = canonicalNumber(b);
    if (x.isNull() || y.isNull())
        return a.trimmed() == b.trimmed();
    return x == y;
}

Result compare(const GoodsGrid &grid, const QList<QStringList> &registerRows, const Rules &rules)
{
    QHash<QString, qsizetype> byCode;
    byCode.reserve(registerRows.size());
    for (qsizetype i = 0; i < registerRows.size(); ++i) {
        const QString code = registerRows.at(i).value(GoodsGrid::Code);
        // Only the first register row of each code is indexed. Later rows with the same code are
        // never matched, and the check in the last loop keeps them off the register-only list too.
        if (!GoodsWire::isBlank(code) && !byCode.contains(code))
            byCode.insert(code, i);
    }
    QList<bool> matched(registerRows.size(), false);

    Result result;
    const int end = grid.goodsEnd();
    // Row 0 is not compared; the state of row r is kept at index r-1, which is where stateOf looks
    // for it.
    result.rowStates.reserve(end - 1);
    for (int row = 1; row < end; ++row) {
        const QStringList cells = modelCells(grid.rowTexts(row), rules);
        if (GoodsWire::isBlank(cells.at(GoodsGrid::Name))) {
            result.rowStates.append(Result::Skipped);
            continue;
        }
        const QString code = cells.at(GoodsGrid::Code);
        // The grid row is compared in its written form, so a comma in a price or a code in front
        // of the name is compared the way the register will hold it.
        const QStringList written = afterWrite(cells, rules);
        Difference difference{Difference::New, code, cells.at(GoodsGrid::Name), row, {}};
        // Blank codes are never indexed, so a grid row with a blank code always counts as new.
        const qsizetype found = byCode.value(code, -1);
        if (found < 0) {
            for (int column = GoodsGrid::UktZed; column < rules.columns; ++column)
                if (!GoodsWire::isBlank(written.at(column)))
                    difference.fields.append({column, QString(), written.at(column)});
            ++result.added;
            result.rowStates.append(Result::New);
            result.differences.append(difference);
            continue;
        }
        // When two grid rows share a code, both compare against the same register row; matched
        // only keeps that row off the register-only list.
        matched[found] = true;
        const QStringList held = modelCells(registerRows.at(found), rules);
        const QStringList heldWritten = afterWrite(held, rules);
        for (int column = GoodsGrid::UktZed; column < rules.columns; ++column) {
            // A barcode the write leaves out stays on the register as it is.
            if (column == GoodsGrid::BarCode && written.at(column).isEmpty())
                continue;
            // The register side is compared after its own round trip but reported as held. The
            // list therefore shows the register's actual text next to the value the write will
            // send.
            if (!sameValue(column, heldWritten.at(column), written.at(column), rules))
                difference.fields.append({column, shown(held.at(column)), shown(written.at(column))});
        }
        if (difference.fields.isEmpty()) {
            ++result.unchanged;
            result.rowStates.append(Result::Unchanged);
            continue;
        }
        difference.kind = Difference::Changed;
        ++result.changed;
        result.rowStates.append(Result::Changed);
        result.differences.append(difference);
    }

    for (qsizetype i = 0; i < registerRows.size(); ++i) {
        const QStringList &held = registerRows.at(i);
        const QString code = held.value(GoodsGrid::Code);
        if (matched.at(i) || GoodsWire::isBlank(code) || byCode.value(code) != i)
            continue;
        result.differences.append({Difference::RegisterOnly, code, shown(held.value(GoodsGrid::Name)), 0, {}});
        ++result.registerOnly;
    }
    return result;
}

} // namespace GoodsCompare
