#include "goods/CodeList.h"

#include <QRegularExpression>

CodeList CodeList::fromAnswer(const QString &goodsAnswer)
{
    static const QRegularExpression codePattern(QStringLiteral("\"Code\":(.*?),"),
                                                QRegularExpression::DotMatchesEverythingOption);
    CodeList codes;
    for (auto it = codePattern.globalMatch(goodsAnswer); it.hasNext();)
        codes.add(it.next().captured(1));
    return codes;
}

void CodeList::add(const QString &code)
{
    m_text += code + QStringLiteral("\",\"");
    m_plain.insert(code);
    m_quotedCodes = m_quotedCodes || code.contains(QLatin1Char('"'));
}

bool CodeList::contains(const QString &code) const
{
    // A code of letters and digits found between two quotes is exactly a listed
    // code; anything else goes through the regular expression as typed.
    static const QRegularExpression plain(QStringLiteral("^[0-9A-Za-z]+$"));
    if (!m_quotedCodes && plain.match(code).hasMatch())
        return m_plain.contains(code);
    const QRegularExpression pattern(QLatin1Char('"') + code + QLatin1Char('"'),
                                     QRegularExpression::DotMatchesEverythingOption);
    return pattern.isValid() && pattern.match(m_text).hasMatch();
}
