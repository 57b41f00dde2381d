// The goods answer of a register: the device version and the mapping of every
// goods object to grid cells and back.
#include "FuzzInput.h"
#include "core/AppError.h"
#include "core/Json.h"
#include "goods/GoodsRead.h"
#include "goods/GoodsWire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    try {
        GoodsWire::columnsFor(GoodsRead::deviceVersionOf(text));
    } catch (const AppError &) {
    }
    const JsonValue goods = JsonValue::parse(text);
    for (qsizetype k = 0; k < goods.size(); ++k) {
        const GoodsWire::MappedRow row = GoodsWire::rowFromJson(goods.at(k));
        GoodsWire::goodsObject(row.cells, true, true);
        GoodsWire::goodsObject(row.cells, false, false);
    }
    return 0;
}
