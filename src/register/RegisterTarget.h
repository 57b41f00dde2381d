#pragma once

#include <QString>

// The register a command talks to: the fields of ActiveRegister (a row of tb_zn)
// that the exchange needs.
struct RegisterTarget {
    QString zn;
    QString ip;
    QString pass;
};
