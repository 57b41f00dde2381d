#pragma once

class DataSet;
class GoodsGrid;

// "УКТ ЗЕТ": fills the UKT ZED column of the goods rows from the reference
// records of qry_f (goods-name fragment "type" -> code "kf", in the data set's
// order; the later match wins). Leaves qry_f at its end.
namespace UktZedFill {
void fromAbbreviations(DataSet &qry_f, GoodsGrid &grid);
}
