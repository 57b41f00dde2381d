// The register's journal answers: the fiscal-day list and one Z report's
// electronic journal, read as the download reads them before storing.
#include "FuzzInput.h"
#include "core/ActivityLog.h"
#include "core/AppError.h"
#include "journal/EjournAnswer.h"
#include "journal/FiscalDay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    ActivityLog log;
    try {
        FiscalDay::readNew(text, 0, log);
    } catch (const AppError &) {
    }
    try {
        ZJournal::read(text, 0, log);
    } catch (const AppError &) {
    }
    return 0;
}
