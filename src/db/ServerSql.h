#pragma once

#include <QByteArray>
#include <QStringList>

// A statement written with SQLite's parameters (`:name`, `?n`, `?`) as the
// server takes it: each parameter becomes `$n`. A name used twice is one
// parameter; quoted texts, quoted names, comments and `::` casts stay as they
// are.
struct ServerSql {
    QByteArray text;
    // The name of $1, $2… (without the ':'), empty for a parameter by number.
    QStringList names;

    static ServerSql from(const QString &sql);
};
