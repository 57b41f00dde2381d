// A goods file in CSV form, decoded and loaded into the grid.
#include "FuzzInput.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QList<QStringList> lines = GoodsCsv::decode(fuzzBytes(data, size), &error);
    GoodsGrid grid;
    GoodsCsv::load(grid, lines);
    return 0;
}
