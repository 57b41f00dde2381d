#include "goods/XlsChildReader.h"

#include "core/WaitWithoutInput.h"
#include "goods/XlsSheetStream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <atomic>

namespace XlsChildReader
{
namespace
{
std::atomic<long long> timeLimitMs{60000};
const QString ReaderName = QStringLiteral("orneta-xls-reader");

bool run(const QString &path, WorkbookSheet &sheet, QString *error)
{
    const QString reader = program();
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(reader, {path});
    if (!process.waitForStarted()) {
        *error = QStringLiteral("не запускается программа чтения книг xls %1: %2")
                     .arg(QDir::toNativeSeparators(reader), process.errorString());
        return false;
    }
    const long long limit = timeLimitMs.load();
    if (!process.waitForFinished(int(limit))) {
        process.kill();
        process.waitForFinished();
        *error = QStringLiteral("книга xls не прочитана за %1 с").arg(limit / 1000.0);
        return false;
    }
    if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0) {
        *error = QStringLiteral("книга xls повреждена: программа чтения завершилась аварийно (код %1)")
                     .arg(process.exitCode());
        return false;
    }
    return XlsSheetStream::read(process.readAllStandardOutput(), sheet, error);
}
} // namespace

bool readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error)
{
    bool ok = false;
    // The process is made and waited for on a worker, so the window keeps painting.
    waitWithoutInput([&] { ok = run(path, sheet, error); });
    return ok;
}

void setTimeLimit(std::chrono::milliseconds limit)
{
    timeLimitMs = limit.count();
}

QString program()
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(ReaderName);
    if (QFileInfo(beside).isExecutable())
        return beside;
    const QString named = qEnvironmentVariable("ORNETA_XLS_READER");
    return named.isEmpty() ? beside : named;
}
} // namespace XlsChildReader
