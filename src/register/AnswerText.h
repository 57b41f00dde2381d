#pragma once

#include <QByteArray>
#include <QString>

// Joins two-byte UTF-8 pairs in a text whose characters are the bytes of a
// register answer. Only pairs are joined: the lead byte of a longer sequence is
// joined with its first continuation byte and the rest pass on their own, as the
// registers' own pages read them.
QString DecodeAnswerText(const QString &text);

// The most that the compressed table dump may inflate to, like the answer limit.
constexpr qsizetype MaxInflatedSize = 64 * 1024 * 1024;

// Inflates the zlib stream of the compressed table dump into text, one character
// per byte. Throws RegisterError when the stream is broken (AnswerDamaged) or
// inflates to more than `limit` bytes (AnswerTooLarge).
QString InflateToText(const QByteArray &bytes, qsizetype limit = MaxInflatedSize);

// The charset rule for an answer body: decoded in the character set that the
// Content-Type value names, otherwise one character per byte (0-255).
QString AnswerBodyToText(const QByteArray &body, const QByteArray &contentType);
