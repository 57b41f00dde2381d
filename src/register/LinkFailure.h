#pragma once

#include "register/RegisterError.h"

#include <QString>

// A transfer with the register that ended without an answer, told to the user
// by what happened: the register does not answer at its address, the address
// is not found, the connection broke off, the wait ran out. The first line
// says it in the program's words with the register's address; the second is
// the detail: curl's own text, or the limit that our own wait ran into.
namespace LinkFailure
{

struct Transfer {
    int curlCode = 0;       // CURLcode; our own waits count as CURLE_OPERATION_TIMEDOUT
    bool connected = false; // a connection to the register stood
    QString detail;
};

// `address` is the register's address as the list gives it ("10.0.0.5", "kassa:8080").
RegisterError error(const Transfer &transfer, const QString &address);

} // namespace LinkFailure
