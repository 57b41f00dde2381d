/*
 * Splits memo text into literal runs and bracketed expressions. It tracks bracket depth and quoted
 * strings, so a nested bracket or a bracket inside quotes does not end an expression. A trailing
 * inline format such as "#n%2.2f" is then cut from each expression into its format field.
 */
#include "reports/MemoText.h"

namespace MemoText
{
namespace
{

// "expr #n%2.2f" -> "expr" and a numeric format.
void takeInlineFormat(Part &part)
{
    QString &expression = part.text;
    QChar quote;
    qsizetype mark = -1;
    // The whole expression is scanned and the last '#' found outside quotes is kept. That '#' must
    // follow a character that is not a letter, digit or underscore, and must precede n, d or b in
    // either case. So "a#n" and a '#' inside a string are not taken.
    for (qsizetype i = 0; i < expression.size(); ++i) {
        const QChar c = expression[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('#') && i > 0 && i + 1 < expression.size() &&
                   !expression[i - 1].isLetterOrNumber() && expression[i - 1] != QLatin1Char('_') &&
                   QStringLiteral("nNdDbB").contains(expression[i + 1])) {
            mark = i;
        }
    }
    if (mark < 0)
        return;
    const QChar kind = expression[mark + 1].toLower();
    part.hasInlineFormat = true;
    part.format.kind = kind == QLatin1Char('n')   ? TemplateFormat::Numeric
                       : kind == QLatin1Char('d') ? TemplateFormat::DateTime
                                                  : TemplateFormat::Boolean;
    // Everything after the kind letter is the pattern. For "x #n%2.2f", the kind is Numeric, the
    // pattern is "%2.2f" and the expression becomes "x".
    part.format.pattern = expression.mid(mark + 2);
    expression = expression.left(mark).trimmed();
}

} // namespace

std::vector<Part> split(const QString &text)
{
    std::vector<Part> parts;
    QString literal;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            Part part;
            part.text = literal;
            parts.push_back(std::move(part));
        }
        literal.clear();
    };
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] != QLatin1Char('[')) {
            literal += text[i++];
            continue;
        }
        // The opening bracket at i raises depth to 1, and the matching ']' brings it back to 0 and
        // ends the scan. So "[a[1]]" yields one expression, "a[1]".
        qsizetype depth = 0;
        qsizetype j = i;
        QChar quote;
        for (; j < text.size(); ++j) {
            const QChar c = text[j];
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
            } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
            } else if (c == QLatin1Char('[')) {
                ++depth;
            } else if (c == QLatin1Char(']') && --depth == 0) {
                break;
            }
        }
        if (j >= text.size()) { // no closing bracket: plain text
            literal += text.mid(i);
            break;
        }
        // The pending literal is emitted first so that the parts keep their order in the text.
        flushLiteral();
        Part part;
        part.text = text.mid(i + 1, j - i - 1);
        part.isExpression = true;
        takeInlineFormat(part);
        parts.push_back(std::move(part));
        i = j + 1;
    }
    flushLiteral();
    return parts;
}

} // namespace MemoText
