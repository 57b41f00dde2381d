#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The rows a report reads through one data binding. Preparation only reads, so an
// implementation holds a snapshot that cannot change while a report prepares.
class ReportRows {
public:
    virtual ~ReportRows() = default;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;

    // Field names are compared without regard to case, as the data sets do.
    int fieldIndex(const QString &name) const
    {
        const QStringList names = fieldNames();
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};
