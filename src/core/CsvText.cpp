/*
 * Builds CSV text field by field into a string the caller owns, quoting only the fields that need
 * it. The finished text is then encoded to file bytes in a single step.
 */
#include "core/CsvText.h"

#include <QStringEncoder>

namespace CsvText
{
namespace
{
bool needsQuotes(const QString &field)
{
    for (QChar c : field)
        if (c == QLatin1Char(';') || c == QLatin1Char('"') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            return true;
    return false;
}
} // namespace

void appendField(QString &out, const QString &field)
{
    if (!needsQuotes(field)) {
        out += field;
        return;
    }
    out += QLatin1Char('"');
    // Inside the quotes each double quote is doubled, so a"b becomes "a""b".
    for (QChar c : field) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

void appendLine(QString &out, const QStringList &fields)
{
    // A separator goes before every field but the first, so an empty list yields just CR LF.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += QLatin1Char(';');
        appendField(out, fields.at(i));
    }
    out += QStringLiteral("\r\n");
}

QByteArray fileBytes(const QString &text)
{
    QStringEncoder encoder("windows-1251");
    return encoder.encode(text);
}

} // namespace CsvText
