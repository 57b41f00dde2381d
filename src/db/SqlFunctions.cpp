#include "db/SqlFunctions.h"

#include <QString>
#include <sqlite3.h>

namespace
{
QString textOf(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

void containsText(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    sqlite3_result_int(context, textOf(args[0]).contains(textOf(args[1]), Qt::CaseInsensitive) ? 1 : 0);
}
} // namespace

void addSqlFunctions(sqlite3 *database)
{
    sqlite3_create_function(database, "contains_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &containsText,
                            nullptr, nullptr);
}
