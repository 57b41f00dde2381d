// The JSON reader over any text, every value walked.
#include "FuzzInput.h"
#include "core/Json.h"

namespace
{
// Each node's value and text are taken, and each object member is also read by key. Nodes past
// depth 64 are still read, but their children are not, which keeps the recursion bounded.
void walk(const JsonValue &value, int depth)
{
    value.value();
    value.jsonText();
    if (depth > 64)
        return;
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value.isObject())
            value[value.keyAt(i)];
        walk(value.at(i), depth + 1);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QString error;
    walk(JsonValue::parse(QString::fromUtf8(fuzzBytes(data, size)), &error), 0);
    return 0;
}
