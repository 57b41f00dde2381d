// A report template file.
#include "FuzzInput.h"
#include "reports/ReportTemplate.h"
#include "reports/TemplateReader.h"

// Only reading is exercised: the template and message are dropped, and any input just has to
// return.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ReportTemplate result;
    QString error;
    TemplateReader::read(fuzzBytes(data, size), result, &error);
    return 0;
}
