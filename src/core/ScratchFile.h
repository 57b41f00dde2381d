#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A file that a C library builds under a path of its own, in a fresh temporary
// folder, and that is then put over the chosen file as an OutputFile: a failed
// build or copy never leaves half a file under the chosen name, and an
// existing file stays as it was.
class ScratchFile {
public:
    // `name` is the scratch file's name inside the folder (the library may read
    // its extension).
    explicit ScratchFile(const QString &name);

    // False when the folder could not be made; errorString() says why.
    bool isValid() const { return m_folder.isValid(); }
    QString errorString() const { return m_folder.errorString(); }
    // The scratch file and its folder, in the file system's encoding.
    QByteArray path() const { return m_path; }
    QByteArray folder() const { return m_folderPath; }

    // Why the library failed to build the file, for the user: the program's
    // words first, `libraryText` (the library's own) on a second line.
    QString buildFailure(const QString &libraryText) const;
    // Copies the built file over `target`, a piece at a time. False with the
    // reason in *why (OutputFile::errorString()).
    bool replace(const QString &target, QString *why) const;

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
    QByteArray m_folderPath;
};
