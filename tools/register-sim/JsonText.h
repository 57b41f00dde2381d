#pragma once

#include <QString>

// Writing JSON text by hand: the register's answers have fixed key orders and
// keep numbers exactly as they were written to it.
namespace JsonText {

// A JSON string literal. Like the register, it writes a slash as "\/" and keeps
// other characters as they are (the answer goes out as UTF-8).
QString quoted(const QString &text);
// Money from whole hundredths: 1250 -> "12.50", -50 -> "-0.50".
QString money(qint64 hundredths);
// A quantity from thousandths: whole numbers without decimals, else three.
QString quantity(qint64 thousandths);

} // namespace JsonText
