#pragma once

#include "core/RecordingPrompts.h"
#include "db/TForm2.h"
#include "journal/JournalStore.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// A real database file in a temporary folder, opened by the data module, with
// registers in tb_zn.
class JournalTestData {
public:
    JournalTestData()
    {
        data = std::make_unique<TForm2>();
        if (!data->openAtStart(dir.filePath(QStringLiteral("bazess.accdb")), prompts))
            qFatal("database did not open: %s", qPrintable(prompts.lastMessage()));
    }

    void addRegister(const QString &zn, const QString &ip = QStringLiteral("127.0.0.1:1"),
                     const QString &pass = QStringLiteral("1"))
    {
        DataSet &registers = *data->qry_zn;
        registers.insert();
        registers.setValue(QStringLiteral("zn"), zn);
        registers.setValue(QStringLiteral("ip"), ip);
        registers.setValue(QStringLiteral("pass"), pass);
        registers.post();
        data->setActiveRegister(zn);
    }

    // Storing journal answers for the active register.
    JournalStore store(ActivityLog &log) const { return JournalStore(data->con_tb, data->activeRegisterZn(), log); }

    // The values of `sql` (one column per row, joined by "|" per row), for checks.
    QStringList rows(const QString &sql, const QVariantMap &params = {}) const
    {
        DataSet query(QStringLiteral("check"), data->con_tb);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        QStringList out;
        for (query.first(); !query.eof(); query.next()) {
            QStringList cells;
            for (int i = 0; i < query.fieldCount(); ++i)
                cells << query.text(query.field(i).name);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const QString &table, const QString &zn) const
    {
        return rows(QStringLiteral("SELECT COUNT(*) AS n FROM %1 WHERE zn=:zn").arg(table), {{QStringLiteral("zn"), zn}})
            .value(0)
            .toInt();
    }

    QTemporaryDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<TForm2> data;
};
