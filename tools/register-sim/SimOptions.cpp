/*
 * Turns the command-line arguments into SimOptions fields and supplies the help text. Arguments
 * are read left to right in one pass: the two flags stand alone, and every other option takes the
 * next argument as its value. Scalar options keep their last value, repeatable ones collect into
 * lists, sets or the fail table, and parsing stops with a message at the first unknown name or bad
 * value.
 */
#include "SimOptions.h"

namespace {

// Accepts only text that parses as an int and is at least low; there is no upper bound here, so
// callers add their own. On failure *out is left unchanged.
bool toInt(const QString &text, int low, int *out)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    if (!ok || n < low)
        return false;
    *out = n;
    return true;
}

} // namespace

QString SimOptions::usage()
{
    return QStringLiteral(
        "Usage: orneta-register-sim [options]\n"
        "A simulated cash register: its web interface over HTTP with digest authentication on 127.0.0.1.\n"
        "  --port N               port to listen on; 0 (default) picks a free one\n"
        "  --password TEXT        operator password (user \"1\"), default 1\n"
        "  --algorithm MD5|MD5-sess   digest algorithm of the challenges, default MD5\n"
        "  --serial TEXT          serial number, default SM4101000001\n"
        "  --model TEXT           firmware version text (\"dev_ver\"), default MG-07.03\n"
        "  --barcode on|off       whether the goods table has a barcode field, default on\n"
        "  --goods FILE           initial goods table: a JSON array of goods objects\n"
        "  --sample-goods N       N generated goods with codes 1 to N instead\n"
        "  --z-reports N          generated fiscal days (Z reports), default 0\n"
        "  --docs-per-z M         documents per Z report, default 10\n"
        "  --seed S               seed of the generated journal and goods, default 1\n"
        "  --message TEXT         a message of /cgi/state (repeatable)\n"
        "  --header-line TEXT     a receipt header line (repeatable)\n"
        "  --serial-last          write \"serial\" as the last key of /cgi/state\n"
        "  --request-log FILE     append every request to FILE: a line \"--- request N: B bytes\", then\n"
        "                         its B bytes exactly as received, then a line break\n"
        "Faults:\n"
        "  --delay-ms N           wait N ms before every answer\n"
        "  --drop-after N         answer the first N requests, then close connections unanswered\n"
        "  --fail PATH=STATUS     answer requests for PATH with STATUS (repeatable)\n"
        "  --garbage PATH         answer PATH with malformed JSON (repeatable)\n"
        "  --empty PATH           answer PATH with an empty body (repeatable)\n"
        "  --bomb PATH            answer PATH with a zlib stream that inflates to 80 MiB (repeatable)\n"
        "  --oversize PATH        answer PATH with a body of 65 MiB (repeatable)\n"
        "  --trickle PATH         answer PATH one byte every 300 ms (repeatable)\n"
        "  --huge-header PATH     answer PATH with 40 header lines of 64 KiB (repeatable)\n"
        "  --huge-challenge       every challenge carries an opaque value of 1 MiB\n"
        "PATH is a path (/cgi/state) or a whole request target (/cgi/ejourn?Z=2).\n");
}

bool SimOptions::parse(const QStringList &arguments, QString *error)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &name = arguments[i];
        if (name == QLatin1String("--serial-last")) {
            serialLast = true;
            continue;
        }
        if (name == QLatin1String("--huge-challenge")) {
            hugeChallenge = true;
            continue;
        }
        // Any name other than the two flags needs a value, so an unknown flag given last is
        // reported here rather than as an unknown option.
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("unknown option or missing value: %1").arg(name);
            return false;
        }
        // The value is consumed before the name is matched, so an unknown name also swallows the
        // argument after it.
        const QString value = arguments[++i];
        bool ok = true;
        if (name == QLatin1String("--port"))
            ok = toInt(value, 0, &port) && port <= 65535;
        else if (name == QLatin1String("--password"))
            password = value;
        else if (name == QLatin1String("--algorithm")) {
            algorithm = value;
            // The text is stored before it is checked; a value other than MD5 or MD5-sess still
            // fails the whole parse.
            ok = value == QLatin1String("MD5") || value == QLatin1String("MD5-sess");
        } else if (name == QLatin1String("--serial"))
            serial = value;
        else if (name == QLatin1String("--model"))
            model = value;
        else if (name == QLatin1String("--barcode")) {
            // "on" gives true and "off" false; any other text is rejected.
            barcode = value == QLatin1String("on");
            ok = barcode || value == QLatin1String("off");
        } else if (name == QLatin1String("--goods"))
            goodsFile = value;
        else if (name == QLatin1String("--sample-goods"))
            ok = toInt(value, 0, &sampleGoods);
        else if (name == QLatin1String("--z-reports"))
            ok = toInt(value, 0, &zReports);
        else if (name == QLatin1String("--docs-per-z"))
            ok = toInt(value, 0, &docsPerZ);
        else if (name == QLatin1String("--seed"))
            seed = value.toULongLong(&ok);
        else if (name == QLatin1String("--message"))
            messages << value;
        else if (name == QLatin1String("--header-line"))
            headerLines << value;
        else if (name == QLatin1String("--request-log"))
            requestLog = value;
        else if (name == QLatin1String("--delay-ms"))
            ok = toInt(value, 0, &delayMs);
        else if (name == QLatin1String("--drop-after"))
            ok = toInt(value, 0, &dropAfter);
        else if (name == QLatin1String("--fail")) {
            // The last '=' splits the text, so a target holding '=' still works:
            // "/cgi/ejourn?Z=2=500" yields "/cgi/ejourn?Z=2" with status 500. eq > 0 requires a
            // non-empty path, and the status must be 100 to 599.
            const qsizetype eq = value.lastIndexOf(u'=');
            int status = 0;
            ok = eq > 0 && toInt(value.mid(eq + 1), 100, &status) && status <= 599;
            // A repeated PATH replaces its earlier status.
            fail.insert(value.left(eq), status);
        } else if (name == QLatin1String("--garbage"))
            garbage << value;
        else if (name == QLatin1String("--empty"))
            empty << value;
        else if (name == QLatin1String("--bomb"))
            bomb << value;
        else if (name == QLatin1String("--oversize"))
            oversize << value;
        else if (name == QLatin1String("--trickle"))
            trickle << value;
        else if (name == QLatin1String("--huge-header"))
            hugeHeader << value;
        else {
            *error = QStringLiteral("unknown option: %1").arg(name);
            return false;
        }
        // One shared check covers every option that sets ok, naming the option and its value.
        if (!ok) {
            *error = QStringLiteral("bad value for %1: %2").arg(name, value);
            return false;
        }
    }
    // The default header lines are used only when no --header-line was given; any given line
    // replaces all four.
    if (headerLines.isEmpty())
        headerLines = {QStringLiteral("ТОВ \"Демо Маркет\""), QStringLiteral("м. Київ, вул. Хрещатик, 1"),
                       QStringLiteral("Магазин №1"), QStringLiteral("ПН 123456789012")};
    return true;
}
