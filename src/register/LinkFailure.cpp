/*
 * Turns a failed curl transfer into a RegisterError: codes meaning an absent, unknown, broken or
 * malformed address, or a non-HTTP answer, get a heading naming the address and go through
 * RegisterError::noLink with the detail; an oversize header and all other codes become plain
 * errors.
 */
#include "register/LinkFailure.h"

#include <curl/curl.h>

namespace LinkFailure
{

RegisterError error(const Transfer &transfer, const QString &address)
{
    QString heading;
    switch (transfer.curlCode) {
    case CURLE_COULDNT_CONNECT:
        heading = QStringLiteral("РРО не отвечает по адресу %1").arg(address);
        break;
    // connected is set by the caller from what the transfer saw.
    case CURLE_OPERATION_TIMEDOUT:
        // A register that never took the connection is not there; one that did
        // took too long to answer.
        heading = transfer.connected ? QStringLiteral("Время ожидания ответа РРО по адресу %1 истекло").arg(address)
                                     : QStringLiteral("РРО не отвечает по адресу %1").arg(address);
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        heading = QStringLiteral("Адрес РРО «%1» не найден").arg(address);
        break;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        heading = QStringLiteral("Соединение с РРО по адресу %1 прервано").arg(address);
        break;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        heading = QStringLiteral("Адрес РРО «%1» задан неверно").arg(address);
        break;
    case CURLE_WEIRD_SERVER_REPLY:
        heading = QStringLiteral("По адресу %1 отвечает не РРО: ответ не похож на ответ HTTP").arg(address);
        break;
    // Not reported as a missing link but as AnswerTooLarge, like the other size limits.
    case CURLE_OUT_OF_MEMORY: // what curl says of a header line over its own limit
        return RegisterError(
            QStringLiteral("заголовок ответа больше, чем можно принять (код curl %1)").arg(transfer.curlCode),
            RegisterError::AnswerTooLarge);
    default:
        // Any other code gives the detail alone, with no heading.
        return RegisterError(transfer.detail);
    }
    return RegisterError::noLink(heading, transfer.detail);
}

} // namespace LinkFailure
