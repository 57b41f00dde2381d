/*
 * Turns an SQLite failure into a DbError. The engine's result code picks a message in the
 * program's words, and the engine's own text follows on a second line.
 */
#include "db/DbError.h"

#include <sqlite3.h>

DbError DbError::fromEngine(sqlite3 *db)
{
    return fromEngine(sqlite3_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

DbError DbError::fromEngine(int code, const QString &engineText)
{
    QString what;
    // Only the low byte, the primary result code, is matched, so an extended code such as
    // SQLITE_IOERR_READ (266 & 0xff = 10) falls under SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        what = QStringLiteral("база данных занята другой программой");
        break;
    case SQLITE_FULL:
        what = QStringLiteral("на диске нет места");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        what = QStringLiteral("нет прав на запись в базу данных");
        break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        what = QStringLiteral("файл базы данных повреждён или это не база данных");
        break;
    case SQLITE_CANTOPEN:
        what = QStringLiteral("файл базы данных не открывается");
        break;
    case SQLITE_IOERR:
        what = QStringLiteral("ошибка чтения или записи диска");
        break;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        what = QStringLiteral("не хватает памяти");
        break;
    default:
        // Any code without a case of its own gets this general message.
        what = QStringLiteral("запрос не выполнен");
        break;
    }
    return DbError(QStringLiteral("Ошибка базы данных: ") + what + QLatin1Char('\n') + engineText);
}
