/*
 * Reads the register's header table over a fresh client and pulls the Line value out of each
 * record with a regular expression. It logs the joined lines and returns them cut to the register
 * list's limit.
 */
#include "register/RegisterHeader.h"

#include "core/ActivityLog.h"
#include "register/AnswerText.h"
#include "register/RegisterLink.h"

#include <QRegularExpression>

QString readRegisterHeader(CommandContext &context, const RegisterTarget &target)
{
    QString header;
    QString answer;
    {
        auto client = httpsetup(context, target);
        answer = DecodeAnswerText(client->RegisterGet(QStringLiteral("/cgi/tbl/Hdr")));
    }
    static const QRegularExpression line(QStringLiteral("\\{\"id\":(.*?),\"Param\":(.*?),\"Line\":\"(.*?)\"\\}"),
                                         QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatchIterator it = line.globalMatch(answer);
    while (it.hasNext())
        header += it.next().captured(3) + QStringLiteral("\r\n");
    context.log.append(header);
    // The log gets the whole text; only the returned value is cut.
    return header.left(HeaderTextLimit);
}
