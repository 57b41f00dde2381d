#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// Why a report did not prepare, each thing said once and in at most MaxLines
// lines, however often the template repeats it: data sets that are not there,
// the missing fields of each data set, then other errors.
class PreparationErrors
{
public:
    static constexpr int MaxLines = 12;

    void missingDataSet(const QString &name);
    void missingField(const QString &dataSet, const QString &field);
    void add(const QString &error);

    bool isEmpty() const { return m_dataSets.isEmpty() && m_fields.isEmpty() && m_errors.isEmpty(); }
    QStringList lines() const;

private:
    QStringList m_dataSets;
    QList<std::pair<QString, QStringList>> m_fields; // by data set, in the order met
    QStringList m_errors;
    QSet<QString> m_seen;
};
