#pragma once

#include "BothEngines.h"
#include "core/RecordingPrompts.h"
#include "db/Database.h"
#include "db/QueryRows.h"
#include "db/Statement.h"
#include "db/repositories/RegisterRepository.h"
#include "journal/JournalStore.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

// A real database file in a temporary folder, or a database of its own on the
// throwaway server, with registers in tb_zn; the register added last is the
// one the journal is stored for.
class JournalTestData
{
public:
    explicit JournalTestData(bool onServer = false)
    {
        if (onServer)
            BothEngines::openEmpty(database, dir, true);
        else
            database.open(dir.filePath(QStringLiteral("bazess.accdb")));
    }

    void addRegister(const QString &zn, const QString &ip = QStringLiteral("127.0.0.1:1"),
                     const QString &pass = QStringLiteral("1"))
    {
        RegisterRepository(database).add({0, zn, ip, pass, {}});
        activeZn = zn;
    }

    // Storing journal answers for the register added last.
    JournalStore store(ActivityLog &log) { return JournalStore(database, activeZn, log); }

    // The values of `sql` (one column per row, joined by "|" per row), for
    // checks: on a file as the grids read them, on the server as values.
    QStringList rows(const QString &sql, const QVariantMap &params = {})
    {
        if (database.server())
            return serverRows(sql, params);
        RowQuery query;
        query.sql = sql;
        query.values = params;
        const QueryRows read = QueryRows::read(database, query);
        QStringList out;
        for (qsizetype r = 0; r < read.rowCount(); ++r) {
            QStringList cells;
            for (const QueryRows::Field &field : read.fields())
                cells << read.text(r, field.name);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList serverRows(const QString &sql, const QVariantMap &params)
    {
        Statement query(database, sql);
        query.bind(params);
        QStringList out;
        while (query.step()) {
            QStringList cells;
            for (int column = 0; column < query.columnCount(); ++column)
                cells << query.value(column).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const QString &table, const QString &zn)
    {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE zn=:zn").arg(table),
                    {{QStringLiteral("zn"), zn}})
            .value(0)
            .toInt();
    }

    QTemporaryDir dir;
    RecordingPrompts prompts;
    Database database;
    QString activeZn;
};
