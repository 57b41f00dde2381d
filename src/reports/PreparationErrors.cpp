/*
 * Gathers reasons a report did not prepare, keeping each once. One seen-set holds keys for all
 * three kinds, with "set:" and "field:" prefixes for data sets and fields. lines() writes the data
 * sets first, then one line per data set with missing fields, then the other errors. It then caps
 * the number of lines and their length.
 */
#include "reports/PreparationErrors.h"

namespace
{
// Beyond 8 names, a field line only counts the rest: 10 missing fields show 8 names and a count of
// 2.
constexpr qsizetype FieldsPerLine = 8;
// Longer lines are cut to 200 characters and an ellipsis.
constexpr qsizetype MaxLineLength = 200;
} // namespace

void PreparationErrors::missingDataSet(const QString &name)
{
    if (m_seen.contains(QStringLiteral("set:") + name))
        return;
    m_seen.insert(QStringLiteral("set:") + name);
    m_dataSets << name;
}

void PreparationErrors::missingField(const QString &dataSet, const QString &field)
{
    const QString key = QStringLiteral("field:%1\n%2").arg(dataSet, field);
    if (m_seen.contains(key))
        return;
    m_seen.insert(key);
    // Fields are grouped under their data set in the order the data sets were first met.
    for (auto &[name, fields] : m_fields)
        if (name == dataSet) {
            fields << field;
            return;
        }
    m_fields.append({dataSet, {field}});
}

void PreparationErrors::add(const QString &error)
{
    if (m_seen.contains(error))
        return;
    m_seen.insert(error);
    m_errors << error;
}

QStringList PreparationErrors::lines() const
{
    QStringList out;
    for (const QString &name : m_dataSets)
        out << QStringLiteral("Набор данных «%1» не найден").arg(name);
    for (const auto &[dataSet, fields] : m_fields) {
        if (fields.size() == 1) {
            out << QStringLiteral("Поле %1.\"%2\" не найдено").arg(dataSet, fields.front());
            continue;
        }
        QStringList quoted;
        for (const QString &field : fields.mid(0, FieldsPerLine))
            quoted << QLatin1Char('"') + field + QLatin1Char('"');
        QString line = QStringLiteral("Поля набора %1 не найдены: %2").arg(dataSet, quoted.join(QStringLiteral(", ")));
        if (fields.size() > FieldsPerLine)
            line += QStringLiteral(" и ещё %1").arg(fields.size() - FieldsPerLine);
        out << line;
    }
    out << m_errors;
    // The last kept line counts the dropped ones: 15 lines keep 11, and the twelfth says 4 more.
    if (out.size() > MaxLines) {
        const qsizetype more = out.size() - (MaxLines - 1);
        out = out.mid(0, MaxLines - 1);
        out << QStringLiteral("… и ещё %1").arg(more);
    }
    for (QString &line : out)
        if (line.size() > MaxLineLength)
            line = line.left(MaxLineLength) + QStringLiteral("…");
    return out;
}
