#pragma once

#include "goods/GoodsCompare.h"
#include "goods/GoodsGrid.h"

// The differences of a comparison as lines: "code новый" and "code только в
// РРО" for whole goods, "code column: register → grid" for each changed field.
inline QStringList described(const GoodsCompare::Result &result)
{
    QStringList lines;
    for (const GoodsCompare::Difference &d : result.differences) {
        if (d.kind == GoodsCompare::Difference::New)
            lines << d.code + QStringLiteral(" новый");
        else if (d.kind == GoodsCompare::Difference::RegisterOnly)
            lines << d.code + QStringLiteral(" только в РРО");
        else
            for (const GoodsCompare::FieldChange &f : d.fields)
                lines << QStringLiteral("%1 %2: %3 → %4")
                             .arg(d.code, GoodsGrid::titles().at(f.column), f.registerValue, f.gridValue);
    }
    return lines;
}
