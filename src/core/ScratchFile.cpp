#include "core/ScratchFile.h"

#include <QFile>
#include <QSaveFile>

ScratchFile::ScratchFile(const QString &name)
    : m_path(QFile::encodeName(m_folder.filePath(name))), m_folderPath(QFile::encodeName(m_folder.path()))
{
}

bool ScratchFile::replace(const QString &target, QString *why) const
{
    QFile built(QFile::decodeName(m_path));
    if (!built.open(QIODevice::ReadOnly)) {
        *why = built.errorString();
        return false;
    }
    QSaveFile saved(target);
    if (!saved.open(QIODevice::WriteOnly)) {
        *why = saved.errorString();
        return false;
    }
    while (!built.atEnd()) {
        const QByteArray piece = built.read(1 << 20);
        if (piece.isEmpty() && built.error() != QFile::NoError) {
            *why = built.errorString();
            return false;
        }
        if (saved.write(piece) != piece.size()) {
            *why = saved.errorString();
            return false;
        }
    }
    if (!saved.commit()) {
        *why = saved.errorString();
        return false;
    }
    return true;
}
