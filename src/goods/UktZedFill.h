#pragma once

#include <QList>
#include <QPair>
#include <QString>

class GoodsGrid;

namespace UktZedFill {

// "УКТ ЗЕТ": the UKT ZED column of the goods rows from the abbreviation table
// (ReferenceRepository::uktZedRecords). One reference record: a fragment of a
// goods name and the UKT ZED code that goods holding it get.
using Record = QPair<QString, QString>;

// Gives every goods row whose name contains a record's fragment (exact,
// case-sensitive) that record's code; records are applied in their order, so a
// later match overwrites an earlier one. Empty fragments match nothing.
void fill(GoodsGrid &grid, const QList<Record> &records);

} // namespace UktZedFill
