/*
 * Writes strings and fixed-point numbers as JSON text by hand. quoted escapes character by
 * character, and money and quantity share fixed, which writes the whole part and then a
 * zero-padded fraction.
 */
#include "JsonText.h"

namespace JsonText {

QString quoted(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"': out += QLatin1String("\\\""); break;
        case '\\': out += QLatin1String("\\\\"); break;
        case '/': out += QLatin1String("\\/"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    return out + QLatin1Char('"');
}

static QString fixed(qint64 value, int scale, int decimals)
{
    // The sign is written apart from the magnitude so that values between -1 and 0 keep it: -1205
    // at scale 100 gives "-" + "12" + "." + "05".
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    const qint64 magnitude = value < 0 ? -value : value;
    return sign + QString::number(magnitude / scale) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % scale, decimals, 10, QLatin1Char('0'));
}

QString money(qint64 hundredths)
{
    return fixed(hundredths, 100, 2);
}

QString quantity(qint64 thousandths)
{
    // 3000 thousandths gives "3" and 2500 gives "2.500".
    return thousandths % 1000 == 0 ? QString::number(thousandths / 1000) : fixed(thousandths, 1000, 3);
}

} // namespace JsonText
