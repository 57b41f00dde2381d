// A goods file in CSV form, decoded and loaded into the grid.
#include "FuzzInput.h"
#include "goods/GoodsCsv.h"
#include "goods/GoodsGrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    const QList<QStringList> lines = GoodsCsv::decode(fuzzBytes(data, size), &error);
    static GoodsGrid grid; // made once: a fresh grid of 10,000 rows would slow every run
    GoodsCsv::load(grid, lines);
    return 0;
}
