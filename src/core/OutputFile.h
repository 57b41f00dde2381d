#pragma once

#include <QFile>
#include <QString>

// A file written to a path the user chose (exports, saved goods files, the
// database archives). It is built under a fresh name in the target's folder
// and renamed over the target once complete, so:
// - a failed write leaves an existing file as it was;
// - a symbolic link at the target is replaced, never written through;
// - a file registered with protect() (the database in use) is never the
//   target, whatever name or link leads to it.
// A replaced file's permissions stay; a new file gets the usual ones (0666
// less the umask).
class OutputFile
{
public:
    explicit OutputFile(const QString &target);
    ~OutputFile(); // an uncommitted file is removed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Checks the target and creates the new file; false with errorString().
    bool open();
    bool write(const QByteArray &bytes);
    // Puts the complete file in place of the target; false with errorString().
    bool commit();
    // Why the last step failed, in the program's words: the reason on the first
    // line, the system's own text on the second.
    QString errorString() const { return m_error; }

    // A file that no output may replace (kept for the rest of the run).
    static void protect(const QString &file);
    // Why nothing may be written to `target`, or empty when it may.
    static QString refusal(const QString &target);
    // Why a write to `file` failed, in the form of errorString().
    static QString writeFailure(const QFileDevice &file);

private:
    bool fail(const QString &reason);

    QString m_target;
    QFile m_file; // the new file beside the target
    QString m_error;
    bool m_committed = false;
};
