// orneta-xls-reader FILE: reads the first sheet of a legacy .xls workbook and
// writes it to standard output. The spreadsheet library is not safe with
// damaged files, so the program runs it here, in a process of its own with
// limits on memory and processor time: whatever the file does to the library,
// the program itself only sees this process fail.
#include "goods/XlsReader.h"
#include "goods/XlsSheetStream.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#endif

// The address sanitizer reserves far more address space than the memory limit.
#if defined(__SANITIZE_ADDRESS__)
#define ORNETA_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORNETA_ADDRESS_SANITIZER 1
#endif
#endif

namespace
{
void limitResources()
{
#if defined(Q_OS_UNIX)
    const rlimit cpu{XlsSheetStream::CpuSeconds, XlsSheetStream::CpuSeconds};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(ORNETA_ADDRESS_SANITIZER)
    const rlimit memory{XlsSheetStream::MemoryBytes, XlsSheetStream::MemoryBytes};
    setrlimit(RLIMIT_AS, &memory);
#endif
#endif
}
} // namespace

int main(int argc, char **argv)
{
    limitResources();
    if (argc != 2) {
        std::fputs("usage: orneta-xls-reader FILE\n", stderr);
        return 2;
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    XlsReader reader;
    WorkbookSheet sheet;
    const QString path = QFile::decodeName(argv[1]);
    if (reader.open(path) && reader.readSheet(0, sheet))
        XlsSheetStream::writeSheet(out, sheet);
    else
        XlsSheetStream::writeError(out, reader.errorString());
    return 0;
}
