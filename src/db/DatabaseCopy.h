#pragma once

#include "core/AppError.h"

#include <QList>
#include <QString>
#include <functional>

class Database;
struct DatabaseLocation;

// Copies every table of the program with its rows from one database to another:
// a file to a server, a server to a file, a file to a file. Keys are kept, so
// the rows still refer to each other; on a server the keys given to new rows
// start after the copied ones. Values arrive as they were stored: dates, the
// exact text of amounts, NULLs, any text.
// The source is read as one consistent snapshot (a read transaction on a file,
// a repeatable-read, read-only transaction on a server), so rows written
// meanwhile are either all in the copy or not at all. The target is written in
// one transaction, its tables locked against other writers: a copy that fails
// leaves it exactly as it was. The target's tables are created, or brought up
// to date, as Database::open does. Failures throw AppError (DbError).
class DatabaseCopy
{
public:
    enum class Target {
        MustBeEmpty, // refused (TargetNotEmpty) when any table of the target holds rows
        Replace,     // the target's rows go, the source's take their place
    };
    // The target holds rows and Target::MustBeEmpty was asked for.
    class TargetNotEmpty : public AppError
    {
    public:
        using AppError::AppError;
    };
    struct Copied {
        QString table;
        qint64 rows = 0;
    };
    // Called as the rows of a table go over: `copied` of `rows` so far; once
    // with 0 before its first row and once with `rows` after its last.
    using Progress = std::function<void(const QString &table, qint64 copied, qint64 rows)>;

    // Opens both and copies. A source file must exist; a target file that did
    // not exist and could not be filled is removed again. Refuses a source and
    // target that are one database.
    static QList<Copied> copy(const DatabaseLocation &from, const DatabaseLocation &to, Target target,
                              const Progress &progress = {});
    // The same between databases already open (neither in a transaction).
    static QList<Copied> copy(Database &from, Database &to, Target target, const Progress &progress = {});
};
