// Answer decoding: the charset rule, the joining of UTF-8 pairs and the
// inflating of the compressed table dump. The first line is the Content-Type.
#include "FuzzInput.h"
#include "register/AnswerText.h"
#include "register/RegisterError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzzBytes(data, size);
    const qsizetype end = bytes.indexOf('\n');
    const QByteArray contentType = end < 0 ? QByteArray() : bytes.left(end);
    const QByteArray body = end < 0 ? bytes : bytes.mid(end + 1);
    DecodeAnswerText(AnswerBodyToText(body, contentType));
    try {
        InflateToText(body, 1024 * 1024);
    } catch (const RegisterError &) {
    }
    return 0;
}
