#pragma once

#include <QString>

// Goods for a demonstration register: plausible names, prices and tax groups,
// the same for the same seed.
namespace SampleGoods {

// A JSON array of `count` goods objects with codes 1 to count.
QString json(int count, quint64 seed, bool barcodes);

} // namespace SampleGoods
