/*
 * Gives a C library a path inside a fresh temporary folder to build a file in, then copies the
 * result over the chosen file through OutputFile. Because of that, the target changes only through
 * a complete commit. The temporary folder and its contents go away with the QTemporaryDir.
 */
#include "core/ScratchFile.h"

#include "core/OutputFile.h"

#include <QFile>
#include <QStorageInfo>

// m_folder is declared before both paths, so it is already built and its path is known here.
ScratchFile::ScratchFile(const QString &name)
    : m_path(QFile::encodeName(m_folder.filePath(name))), m_folderPath(QFile::encodeName(m_folder.path()))
{
}

QString ScratchFile::buildFailure(const QString &libraryText) const
{
    // The library says only that a file operation failed; a full disk is the
    // usual cause, and the user can do something about it.
    const QStorageInfo disk(m_folder.path());
    // Uses the same 1 MiB threshold as OutputFile's full-disk check.
    const bool full = disk.isValid() && disk.bytesAvailable() < 1024 * 1024;
    return (full ? QStringLiteral("на диске нет места (временная папка %1)").arg(m_folder.path())
                 : QStringLiteral("не удалось собрать файл")) +
           QLatin1Char('\n') + libraryText;
}

bool ScratchFile::replace(const QString &target, QString *why) const
{
    QFile built(QFile::decodeName(m_path));
    if (!built.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("не удалось прочитать собранный файл\n") + built.errorString();
        return false;
    }
    OutputFile saved(target);
    if (!saved.open()) {
        *why = saved.errorString();
        return false;
    }
    while (!built.atEnd()) {
        // Copies 1 MiB at a time, so a large file is never held in memory whole.
        const QByteArray piece = built.read(1 << 20);
        if (piece.isEmpty() && built.error() != QFile::NoError) {
            *why = QStringLiteral("не удалось прочитать собранный файл\n") + built.errorString();
            return false;
        }
        if (!saved.write(piece)) {
            *why = saved.errorString();
            return false;
        }
    }
    // On every early return, saved's destructor deletes its partial file, and the target stays as
    // it was.
    if (!saved.commit()) {
        *why = saved.errorString();
        return false;
    }
    return true;
}
