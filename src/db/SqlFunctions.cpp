#include "db/SqlFunctions.h"

#include "db/TextKeyedMap.h"

#include <QString>
#include <sqlite3.h>

namespace
{
QString textOf(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

bool holds(std::string_view text, const QString &part)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).contains(part, Qt::CaseInsensitive);
}

// What one statement looks for, kept with its bound part while the statement
// runs: goods names repeat over a journal's lines, so each distinct name is
// compared once.
struct ContainsSearch {
    static constexpr size_t KeptAnswers = 100000; // then forgotten, so memory stays bounded

    QString part;
    TextKeyedMap<bool> answers;

    bool contains(std::string_view text)
    {
        const auto found = answers.find(text);
        if (found != answers.end())
            return found->second;
        const bool answer = holds(text, part);
        if (answers.size() >= KeptAnswers)
            answers.clear();
        answers.emplace(text, answer);
        return answer;
    }
};

void containsText(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL || sqlite3_value_type(args[1]) == SQLITE_NULL) {
        sqlite3_result_int(context, 0);
        return;
    }
    auto *search = static_cast<ContainsSearch *>(sqlite3_get_auxdata(context, 1));
    if (!search) {
        sqlite3_set_auxdata(context, 1, new ContainsSearch{textOf(args[1]), {}},
                            [](void *data) { delete static_cast<ContainsSearch *>(data); });
        // SQLite keeps it only for a part that stays the same over the rows
        // (a bound value); otherwise it has already been deleted.
        search = static_cast<ContainsSearch *>(sqlite3_get_auxdata(context, 1));
    }
    const auto *bytes = reinterpret_cast<const char *>(sqlite3_value_text(args[0]));
    const std::string_view text(bytes, size_t(sqlite3_value_bytes(args[0])));
    const bool answer = search ? search->contains(text) : holds(text, textOf(args[1]));
    sqlite3_result_int(context, answer ? 1 : 0);
}

void textNumber(sqlite3_context *context, int, sqlite3_value **args)
{
    if (sqlite3_value_type(args[0]) == SQLITE_NULL)
        sqlite3_result_null(context);
    else
        sqlite3_result_double(context, sqlite3_value_double(args[0]));
}
} // namespace

void addSqlFunctions(sqlite3 *database)
{
    sqlite3_create_function(database, "contains_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &containsText,
                            nullptr, nullptr);
    sqlite3_create_function(database, "text_number", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &textNumber,
                            nullptr, nullptr);
}
