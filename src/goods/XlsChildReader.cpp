/*
 * Runs the reader program as a child process on the path, polls it every 100 ms against a deadline
 * and an optional cancel token, and decodes its standard output with XlsSheetStream. timeLimitMs
 * is shared atomic state that setTimeLimit changes for later reads. program picks the reader
 * beside the application, else the one the environment names, else the path beside the application
 * again.
 */
#include "goods/XlsChildReader.h"

#include "core/CancelToken.h"
#include "goods/XlsSheetStream.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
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
} // namespace

bool readFirstSheet(const QString &path, WorkbookSheet &sheet, QString *error, CancelToken *cancel)
{
    const QString reader = program();
    QProcess process;
    // Standard error is discarded, so only the sheet stream is read back from the child.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(reader, {path});
    if (!process.waitForStarted()) {
        *error = QStringLiteral("не запускается программа чтения книг xls %1: %2")
                     .arg(QDir::toNativeSeparators(reader), process.errorString());
        return false;
    }
    // The limit is read once per call, so a change made during a read applies to the next one.
    const long long limit = timeLimitMs.load();
    const QDeadlineTimer deadline{std::chrono::milliseconds(limit)};
    // waitForFinished(100) returns false on timeout, which lets the loop check cancellation and
    // the deadline about every tenth of a second.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(100)) {
        const bool stopped = cancel && cancel->isCancelled();
        if (!stopped && !deadline.hasExpired())
            continue;
        // The child is killed and then awaited before returning. When both cancellation and the
        // deadline hold, the cancellation message is the one given.
        process.kill();
        process.waitForFinished();
        *error = stopped ? QStringLiteral("чтение книги xls остановлено")
                         : QStringLiteral("книга xls не прочитана за %1 с").arg(limit / 1000.0);
        return false;
    }
    // A crash or a nonzero exit is reported as a damaged book. A reason the reader gave itself
    // comes back with exit code 0, through the stream's error kind.
    if (process.exitStatus() == QProcess::CrashExit || process.exitCode() != 0) {
        *error = QStringLiteral("книга xls повреждена: программа чтения завершилась аварийно (код %1)")
                     .arg(process.exitCode());
        return false;
    }
    return XlsSheetStream::read(process.readAllStandardOutput(), sheet, error);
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
    // When neither reader is found, the path beside the application is returned, so the start
    // failure names it.
    return named.isEmpty() ? beside : named;
}
} // namespace XlsChildReader
