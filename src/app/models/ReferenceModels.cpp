/*
 * Two table models over reference tables. Each turns the repository's rows into records keyed by
 * row id, with values keyed by field name, and turns them back into rows. readAll fills the grid.
 * add, save and remove pass one record to a short-lived ReferenceRepository over the shared
 * Database. fromText checks typed text before it is stored. Code cells go through codeOf, so a
 * code is kept as the trimmed string and never as a number.
 */
#include "app/models/ReferenceModels.h"

#include "core/AppError.h"
#include "db/repositories/ReferenceRepository.h"

#include <QRegularExpression>

namespace
{
// These field names are shared by the column definitions, readAll and abbreviationOf. A record's
// values map is keyed by them, so a name that does not match reads back as an empty string.
const QString NameField = QStringLiteral("name_pr");
const QString TypeField = QStringLiteral("type");
const QString CodeField = QStringLiteral("kf");

// A code typed into a cell, kept as typed: a UKT ZED code keeps its leading
// zeros; in the abbreviation table it is also the Order 49 coefficient, so a
// decimal fraction (with the program's decimal point) is taken too. Empty is none.
QVariant codeOf(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // The pattern takes digits, optionally followed by one dot and more digits. "0101" and "12.5"
    // pass. "12,5", "1." and "-3" throw AppError, and the message quotes the input before
    // trimming.
    static const QRegularExpression code(QStringLiteral("^[0-9]+(\\.[0-9]+)?$"));
    if (!code.match(text).hasMatch())
        throw AppError(QStringLiteral("\"%1\" не число").arg(typed));
    return text;
}

// Builds the repository row in the order id, name, type, code. A field missing from the record
// becomes an empty string.
AbbreviationRow abbreviationOf(const RecordTableModel::Record &record)
{
    return {record.key, record.values.value(NameField).toString(), record.values.value(TypeField).toString(),
            record.values.value(CodeField).toString()};
}
} // namespace

AbbreviationsModel::AbbreviationsModel(Database &database, QObject *parent)
    : RecordTableModel({{{NameField, QStringLiteral("Наименование"), 180, Qt::AlignLeft}, {}, false},
                        {{TypeField, QStringLiteral("Сокращение"), 151, CellAlignment::Left}, {}, false},
                        {{CodeField, QStringLiteral("Код УКТ ВЭД"), 141, CellAlignment::Left}, {}, false}},
                       parent),
      m_database(database)
{
}

QList<RecordTableModel::Record> AbbreviationsModel::readAll()
{
    QList<Record> records;
    for (const AbbreviationRow &row : ReferenceRepository(m_database).abbreviationRows())
        records.append({row.id, {{NameField, row.name}, {TypeField, row.type}, {CodeField, row.kf}}});
    return records;
}

qint64 AbbreviationsModel::add(const Record &record)
{
    return ReferenceRepository(m_database).add(abbreviationOf(record));
}

void AbbreviationsModel::save(const Record &record)
{
    ReferenceRepository(m_database).save(abbreviationOf(record));
}

void AbbreviationsModel::remove(const Record &record)
{
    ReferenceRepository(m_database).removeAbbreviation(record.key);
}

QVariant AbbreviationsModel::fromText(const QString &field, const QString &text) const
{
    // Only the code column is checked. Name and abbreviation are stored exactly as typed, without
    // trimming.
    return field == CodeField ? codeOf(text) : QVariant(text);
}

UktZedCodesModel::UktZedCodesModel(Database &database, QObject *parent)
    : RecordTableModel({{{CodeField, QStringLiteral("Код УКТ ВЭД"), 204, Qt::AlignCenter}, {}, false}}, parent),
      m_database(database)
{
}

QList<RecordTableModel::Record> UktZedCodesModel::readAll()
{
    QList<Record> records;
    for (const UktZedCodeRow &row : ReferenceRepository(m_database).codeRows())
        records.append({row.id, {{CodeField, row.kf}}});
    return records;
}

qint64 UktZedCodesModel::add(const Record &record)
{
    return ReferenceRepository(m_database).add(UktZedCodeRow{record.key, record.values.value(CodeField).toString()});
}

void UktZedCodesModel::save(const Record &record)
{
    ReferenceRepository(m_database).save(UktZedCodeRow{record.key, record.values.value(CodeField).toString()});
}

void UktZedCodesModel::remove(const Record &record)
{
    ReferenceRepository(m_database).removeCode(record.key);
}

QVariant UktZedCodesModel::fromText(const QString &, const QString &text) const
{
    // This model has one column, so every edit goes through the code check.
    return codeOf(text);
}
