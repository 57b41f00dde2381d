// The digest challenge of a 401 answer, and the answer built for it.
#include "FuzzInput.h"
#include "register/DigestAuth.h"
#include "register/RegisterError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    DigestAuth digest;
    try { // an unsupported challenge is refused as a failed exchange
        digest.takeChallenge(QString::fromLatin1(fuzzBytes(data, size)));
        if (digest.hasChallenge())
            digest.answer(QStringLiteral("1"), QStringLiteral("пароль"), QStringLiteral("POST"),
                          QStringLiteral("/cgi/tbl/PLU"));
    } catch (const RegisterError &) {
    }
    return 0;
}
