/*
 * Rewrites SQLite-style parameters as $n in one left-to-right pass. Quoted texts, quoted names and
 * -- comments are copied untouched, so a ':' or '?' inside them is not taken for a parameter. The
 * parameterNumber lambda keeps result.names in $n order: a name gets a slot on first use and
 * reuses it case-insensitively, while a number pads the list with empty names up to itself.
 */
#include "db/ServerSql.h"

namespace
{
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}
} // namespace

ServerSql ServerSql::from(const QString &sql)
{
    ServerSql result;
    QString text;
    text.reserve(sql.size() + 8);
    const qsizetype size = sql.size();
    // The number of the parameter a name or a number stands for.
    auto parameterNumber = [&result](const QString &name, int number) {
        if (number > 0) {
            while (result.names.size() < number)
                result.names.append(QString());
            return number;
        }
        for (qsizetype known = 0; known < result.names.size(); ++known)
            if (result.names[known].compare(name, Qt::CaseInsensitive) == 0)
                return int(known) + 1;
        result.names.append(name);
        return int(result.names.size());
    };
    for (qsizetype i = 0; i < size;) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A quoted text or name runs to its closing quote; a doubled quote stays inside.
            qsizetype end = i + 1;
            // An unclosed quote copies the rest of the text as it is.
            while (end < size && sql[end] != c)
                ++end;
            text += sql.mid(i, end + 1 - i);
            i = end + 1;
        } else if (c == u'-' && i + 1 < size && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? size : end;
            text += sql.mid(i, stop - i);
            i = stop;
        } else if (c == u':' && i + 1 < size && sql[i + 1] == u':') {
            text += QStringLiteral("::");
            i += 2;
        } else if (c == u':' && i + 1 < size && isNameChar(sql[i + 1])) {
            qsizetype end = i + 1;
            while (end < size && isNameChar(sql[end]))
                ++end;
            text += u'$' + QString::number(parameterNumber(sql.mid(i + 1, end - i - 1), 0));
            i = end;
        } else if (c == u'?') {
            qsizetype end = i + 1;
            while (end < size && sql[end].isDigit())
                ++end;
            // "?0" counts as a bare '?'. After ?3, a bare '?' becomes $4.
            const int number = end > i + 1 ? sql.mid(i + 1, end - i - 1).toInt() : 0;
            // A bare '?' is the next number after the highest so far.
            text +=
                u'$' + QString::number(parameterNumber(QString(), number > 0 ? number : int(result.names.size()) + 1));
            i = end;
        } else {
            text += c;
            ++i;
        }
    }
    result.text = text.toUtf8();
    return result;
}
