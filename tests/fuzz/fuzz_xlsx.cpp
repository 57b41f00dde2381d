// An .xlsx workbook: every sheet read.
#include "FuzzInput.h"
#include "goods/XlsxReader.h"

// An input that does not open as a workbook ends the run. Otherwise every named sheet is read and
// then dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    XlsxReader reader;
    if (!reader.open(fuzzFile(data, size, QStringLiteral(".xlsx"))))
        return 0;
    for (int i = 0; i < reader.sheetNames().size(); ++i) {
        WorkbookSheet sheet;
        reader.readSheet(i, sheet);
    }
    return 0;
}
