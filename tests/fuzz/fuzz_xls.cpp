// A legacy .xls workbook read the way the program reads it: by orneta-xls-reader
// in a child process, whose answer the program then decodes. The spreadsheet
// library may crash in the child; the program must only ever see a reason.
// The input is also taken as a child's answer, as a damaged child could send it.
#include "FuzzInput.h"
#include "goods/XlsChildReader.h"
#include "goods/XlsSheetStream.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    qputenv("ORNETA_XLS_READER", ORNETA_XLS_READER_PATH);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WorkbookSheet sheet;
    QString error;
    XlsSheetStream::read(fuzzBytes(data, size), sheet, &error);
    if (!XlsChildReader::readFirstSheet(fuzzFile(data, size, QStringLiteral(".xls")), sheet, &error) &&
        error.isEmpty())
        __builtin_trap(); // a failure without a reason
    return 0;
}
