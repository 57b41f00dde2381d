/*
 * Holds the rows of an SQLite query in memory, column by column with texts in a pool, and shows
 * them through `order`, a list of stored row numbers that sorting and filtering rebuild without
 * touching the stored cells. A cursor with bof and eof moves over the visible rows; every move
 * first passes through checkBrowseMode(), which posts or drops a pending insert or edit. post()
 * writes the current row to the update table with generated INSERT or UPDATE statements. A detail
 * binds its master's current values to parameters of the same names and refetches when those
 * values change.
 */
#include "db/DataSet.h"

#include "core/Formats.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/FetchedRows.h"
#include "db/Statement.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace
{

using FetchedRows::Column;
using FetchedRows::packDateTime;
using FetchedRows::parseIsoDateTime;
using FetchedRows::TextPool;
using FetchedRows::unpackDateTime;

// One sort key, parsed from a spec such as "name, price desc": the field index and whether it is
// descending.
struct SortKey {
    int field;
    bool descending;
};

} // namespace

struct DataSet::Private {
    // Back pointer through which the private part emits the owner's signals.
    DataSet *q;
    QString name;
    Database &database;
    QString sql;
    QString explicitTable, explicitKey;
    QString table, key; // in use while open
    // Not owned; both destructors unlink the two sides.
    DataSet *master = nullptr;
    QList<DataSet *> details;
    QVariantMap params;
    // The linked master values of the last fetch; followMaster() compares against them to skip
    // refetches that would change nothing.
    QVariantMap masterValuesAtFetch;
    QList<Field> declared;
    // With openValue, where fetch() puts the cursor: on the first visible row whose field equals
    // the value.
    QString openField;
    std::function<QVariant()> openValue;

    // Open state.
    bool open = false;
    QList<Field> fields;
    QHash<QString, int> fieldByName; // lower-case name
    std::vector<bool> writable;      // column belongs to the update table
    std::vector<Column> columns;
    TextPool pool;
    std::vector<int> order; // visible row -> stored row
    int current = -1;
    // bof and eof are read by callers to end loops; fetch(), the moves and the filter set them.
    bool eof = true, bof = true;

    QString sortSpec;
    std::vector<SortKey> sortKeys;
    // When true, the next fetch clears the sort spec.
    bool sortEndsOnFetch = false;
    // Gets the data set and a visible row index and reads that row through valueAt().
    std::function<bool(const DataSet &, int)> filter;

    State state = Inactive;
    bool modified = false;
    QVariantList backup; // the row as it was before edit()

    Private(DataSet *owner, const QString &n, Database &db) : q(owner), name(n), database(db) {}

    // Every column has one entry per stored row, so the first column's size is the row count; no
    // columns means zero rows.
    qsizetype storedCount() const { return columns.empty() ? 0 : columns.front().size(); }
    int storedRow(int row) const { return order[row]; }

    // Converts one cell by its column type: texts are decoded from UTF-8 bytes in the pool, and
    // DateTime values are unpacked from their packed integer.
    QVariant stored(int srow, int field) const
    {
        const Column &c = columns[field];
        if (c.isNull(srow))
            return {};
        switch (c.type) {
        case Text: {
            const std::string_view bytes = pool.get(c.texts[srow]);
            return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        }
        case Integer:
            return QVariant::fromValue<qint64>(c.ints[srow]);
        case Double:
            return c.doubles[srow];
        case DateTime:
            return unpackDateTime(c.ints[srow]);
        }
        return {};
    }

    void setStored(int srow, int field, const QVariant &value)
    {
        Column &c = columns[field];
        // An invalid or null value stores NULL, and so does an empty QString in an Integer, Double
        // or DateTime column instead of failing to parse.
        if (!value.isValid() || value.isNull() ||
            (c.type != Text && value.toString().isEmpty() && value.typeId() == QMetaType::QString)) {
            c.nulls[srow] = true;
            return;
        }
        switch (c.type) {
        case Text: {
            const QByteArray bytes = value.toString().toUtf8();
            c.texts[srow] = pool.add(bytes.constData(), bytes.size());
            break;
        }
        case Integer: {
            bool ok = false;
            c.ints[srow] = value.toLongLong(&ok);
            if (!ok)
                throw DbError(QStringLiteral("\"%1\" не целое число").arg(value.toString()));
            break;
        }
        case Double: {
            bool ok = true;
            c.doubles[srow] =
                value.typeId() == QMetaType::QString ? Formats::toDouble(value.toString(), &ok) : value.toDouble(&ok);
            if (!ok)
                throw DbError(QStringLiteral("\"%1\" не число").arg(value.toString()));
            break;
        }
        case DateTime: {
            qint64 packed = 0;
            if (value.typeId() == QMetaType::QDateTime) {
                packed = packDateTime(value.toDateTime());
            } else if (value.typeId() == QMetaType::QDate) {
                // A bare date is packed as its Julian day times 86400: Julian day 2451545 gives
                // 211813488000.
                packed = value.toDate().toJulianDay() * 86400;
            } else {
                const QByteArray text = value.toString().toUtf8();
                if (!parseIsoDateTime(text.constData(), int(text.size()), packed))
                    throw DbError(QStringLiteral("\"%1\" не дата").arg(value.toString()));
            }
            c.ints[srow] = packed;
            break;
        }
        }
        // The null flag is cleared only after a successful conversion; a throw above leaves it as
        // it was.
        c.nulls[srow] = false;
    }

    // Returns -1, 0 or 1. NULL sorts before any value and equals NULL; texts compare byte by byte
    // on their UTF-8; DateTime and Integer both compare as stored integers.
    int compareStored(int a, int b, int field) const
    {
        const Column &c = columns[field];
        const bool na = c.isNull(a), nb = c.isNull(b);
        if (na || nb)
            return na == nb ? 0 : (na ? -1 : 1);
        switch (c.type) {
        case Text: {
            const int r = pool.get(c.texts[a]).compare(pool.get(c.texts[b]));
            return r < 0 ? -1 : (r > 0 ? 1 : 0);
        }
        case Double:
            return c.doubles[a] < c.doubles[b] ? -1 : (c.doubles[a] > c.doubles[b] ? 1 : 0);
        default:
            return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
        }
    }

    // The value of a parameter: the master's current value for a parameter
    // named like a master field (NULL when the master has no row), else our own.
    QVariantMap parameterValues(const QStringList &names, QVariantMap *linked = nullptr) const
    {
        // Own parameters match in any letter case; a name found neither on the master nor among
        // them is left out of the map and so stays unbound.
        QVariantMap values;
        for (const QString &n : names) {
            if (master && master->d->open && master->fieldIndex(n) >= 0) {
                const QVariant v = master->value(n);
                values.insert(n, v);
                // Linked keys are lower-cased so that they match fieldByName and compare equal
                // across fetches.
                if (linked)
                    linked->insert(n.toLower(), v);
            } else {
                for (auto it = params.constBegin(); it != params.constEnd(); ++it)
                    if (it.key().compare(n, Qt::CaseInsensitive) == 0)
                        values.insert(n, it.value());
            }
        }
        return values;
    }

    // The master's values that the statement links to, as they are now.
    QVariantMap currentMasterValues() const
    {
        if (!master)
            return {};
        // The statement is prepared only to learn its parameter names, and it is prepared again on
        // each call.
        Statement statement(database.handle(), sql);
        QVariantMap linked;
        parameterValues(statement.parameterNames(), &linked);
        return linked;
    }

    // Splits on commas and takes the first word as the field and a second word DESC, in any case,
    // as descending: "Name, price desc" sorts by Name up, then price down. An unknown field throws
    // when strict and is skipped otherwise.
    std::vector<SortKey> parseSort(const QString &order, bool strict) const
    {
        std::vector<SortKey> keys;
        for (const QString &part : order.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QStringList words = part.simplified().split(QLatin1Char(' '));
            const int f = fieldByName.value(words.value(0).toLower(), -1);
            if (f < 0) {
                if (strict)
                    throw DbError(QStringLiteral("Нет поля %1 в наборе данных %2").arg(words.value(0), name));
                continue;
            }
            keys.push_back({f, words.value(1).compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0});
        }
        return keys;
    }
    void fetch();
    void applyOrder(int keepStored);
    std::vector<int> textRanks(int field) const;
    void notifyDetails(bool force);
    void followMaster(bool force);
    void checkBrowseMode();
    void requireOpen() const
    {
        if (!open)
            throw DbError(QStringLiteral("Набор данных %1 закрыт").arg(name));
    }
    void requireModifiable() const
    {
        requireOpen();
        // post() and deleteCurrent() address the row by its key, so the key has to be among the
        // fetched fields.
        if (table.isEmpty() || key.isEmpty() || !fieldByName.contains(key.toLower()))
            throw DbError(QStringLiteral("Набор данных %1 только для чтения").arg(name));
    }
    void moveTo(int row);

    // Removes a visible row from the fetched rows (not from the table).
    void dropStored(int row)
    {
        // With order [2,0,1], dropping visible row 1 erases stored row 0 and renumbers the higher
        // stored rows down: order becomes [1,0].
        const int srow = order[row];
        for (Column &c : columns)
            c.erase(srow);
        order.erase(order.begin() + row);
        for (int &r : order)
            if (r > srow)
                --r;
        // The cursor keeps its index, moves to the new last row, or becomes -1 when no row is
        // left.
        current = std::min(current, int(order.size()) - 1);
    }
    // True unless a linked field of the row differs from the master's current value.
    bool belongsToMaster(int srow) const
    {
        if (!master)
            return true;
        // Compares the row with what the master holds now. A NULL on either side counts as not
        // belonging, and text fields compare as strings, so an integer master value can match a
        // text field.
        const QVariantMap linked = currentMasterValues();
        for (auto it = linked.constBegin(); it != linked.constEnd(); ++it) {
            const int f = fieldByName.value(it.key(), -1);
            if (f < 0)
                continue;
            const QVariant mine = stored(srow, f);
            if (it.value().isNull() || mine.isNull())
                return false;
            const bool same = columns[f].type == Text ? mine.toString() == it.value().toString() : mine == it.value();
            if (!same)
                return false;
        }
        return true;
    }
};

void DataSet::Private::fetch()
{
    // All rows are read before any member changes, so a statement that throws leaves an open data
    // set as it was, with no reset signals emitted.
    Statement statement(database.handle(), sql);
    QVariantMap linked;
    statement.bind(parameterValues(statement.parameterNames(), &linked));
    FetchedRows::Result fetched = FetchedRows::read(statement, database.handle(), declared, explicitTable, explicitKey);
    QHash<QString, int> byName;
    for (int i = 0; i < fetched.fields.size(); ++i)
        byName.insert(fetched.fields[i].name.toLower(), i);

    Q_EMIT q->rowsAboutToReset();
    const bool wasOpen = open;
    fields = std::move(fetched.fields);
    fieldByName = std::move(byName);
    writable = std::move(fetched.writable);
    columns = std::move(fetched.columns);
    pool = std::move(fetched.pool);
    table = fetched.table;
    key = fetched.key;
    // Kept for followMaster(), which compares the master's later values with these.
    masterValuesAtFetch = linked;
    open = true;
    state = Browse;
    modified = false;
    // The sort stays across fetches (unless it is to end there); a field the new
    // statement lacks drops out of it.
    if (sortEndsOnFetch)
        sortSpec.clear();
    sortKeys = parseSort(sortSpec, false);
    order.clear();
    current = -1;
    // -1 keeps no stored row: the cursor goes to the first visible row and then, below, to the
    // open position when one matches.
    applyOrder(-1);
    int row = storedCount() > 0 ? 0 : -1;
    if (!openField.isEmpty() && openValue && row >= 0) {
        const int f = q->fieldIndex(openField);
        const QVariant wanted = openValue();
        if (f >= 0 && wanted.isValid())
            for (int r = 0; r < int(order.size()); ++r)
                if (stored(order[r], f) == wanted) {
                    row = r;
                    break;
                }
    }
    current = row;
    // A fresh fetch stands at its start with bof set; eof is set only when no row came back.
    bof = true;
    eof = row < 0;
    if (!wasOpen)
        Q_EMIT q->opened();
    Q_EMIT q->rowsReset();
    Q_EMIT q->stateChanged(state);
    Q_EMIT q->currentRowChanged(current);
    // Forced: every detail refetches after its master's fetch, even when the linked values are
    // equal.
    notifyDetails(true);
}

// The place of each stored row's text in the order of the distinct texts (-1
// for NULL, which sorts first). Texts repeat (goods names), so sorting the
// distinct ones and then the rows by number beats comparing text row by row.
std::vector<int> DataSet::Private::textRanks(int field) const
{
    const Column &c = columns[field];
    const int rows = storedCount();
    std::unordered_map<std::string_view, int> idOfText;
    std::vector<std::string_view> distinct;
    std::vector<int> rank(rows, -1);
    for (int r = 0; r < rows; ++r) {
        if (c.isNull(r))
            continue;
        // With texts b, a, b, NULL the ids are b=0 and a=1; sorted, a comes before b, so the ranks
        // become 1, 0, 1, -1.
        const auto [it, added] = idOfText.try_emplace(pool.get(c.texts[r]), int(distinct.size()));
        if (added)
            distinct.push_back(it->first);
        rank[r] = it->second;
    }
    std::vector<int> byText(distinct.size());
    std::iota(byText.begin(), byText.end(), 0);
    // The views point into the pool and compare byte by byte, the same order compareStored() gives
    // texts.
    std::sort(byText.begin(), byText.end(), [&distinct](int a, int b) { return distinct[a] < distinct[b]; });
    std::vector<int> rankOfId(distinct.size());
    for (int i = 0; i < int(byText.size()); ++i)
        rankOfId[byText[i]] = i;
    for (int &r : rank)
        if (r >= 0)
            r = rankOfId[r];
    return rank;
}

// Rebuilds the visible rows from the stored ones (sort, then filter), keeping
// `keepStored` current when it is still visible.
void DataSet::Private::applyOrder(int keepStored)
{
    // Starts from every stored row in fetch order; stable_sort keeps that order among rows whose
    // keys are equal.
    std::vector<int> all(storedCount());
    std::iota(all.begin(), all.end(), 0);
    if (!sortKeys.empty()) {
        std::vector<std::vector<int>> ranks; // per key; empty for keys compared as stored
        for (const SortKey &k : sortKeys)
            ranks.push_back(columns[k.field].type == Text ? textRanks(k.field) : std::vector<int>());
        std::stable_sort(all.begin(), all.end(), [this, &ranks](int a, int b) {
            for (size_t i = 0; i < sortKeys.size(); ++i) {
                const std::vector<int> &rank = ranks[i];
                const int r = rank.empty() ? compareStored(a, b, sortKeys[i].field)
                                           : (rank[a] < rank[b] ? -1 : (rank[a] > rank[b] ? 1 : 0));
                if (r != 0)
                    return sortKeys[i].descending ? r > 0 : r < 0;
            }
            return false;
        });
    }
    order = std::move(all);
    if (filter) {
        std::vector<int> kept;
        // During this loop `order` holds every sorted row, so the filter's index r reads the row
        // it means through valueAt().
        for (int r = 0; r < int(order.size()); ++r)
            if (filter(*q, r))
                kept.push_back(order[r]);
        order = std::move(kept);
    }
    // The cursor falls back to the first visible row, or -1 when none is visible, unless the kept
    // stored row is still visible.
    current = order.empty() ? -1 : 0;
    if (keepStored >= 0) {
        const auto it = std::find(order.begin(), order.end(), keepStored);
        if (it != order.end())
            current = int(it - order.begin());
    }
}

void DataSet::Private::notifyDetails(bool force)
{
    for (DataSet *detail : details)
        detail->d->followMaster(force);
}

void DataSet::Private::followMaster(bool force)
{
    if (!open)
        return;
    // Unless forced, a detail refetches only when the master values it links to differ from those
    // of its last fetch, so moving between master rows with the same linked values keeps the
    // detail's rows and cursor.
    if (!force && currentMasterValues() == masterValuesAtFetch)
        return;
    // The detail's pending insert or edit is settled before its rows are replaced.
    checkBrowseMode();
    fetch();
}

void DataSet::Private::checkBrowseMode()
{
    // Emitted before the state is checked, so whatever a listener writes into the row takes part
    // in the choice below.
    Q_EMIT q->commitRequested();
    // An insert that nothing was written to is dropped rather than posted as an empty row.
    if (state == Insert && !modified)
        q->cancel();
    else if (state == Insert || state == Edit)
        q->post();
}

void DataSet::Private::moveTo(int row)
{
    // Same row: nothing is posted and no signal is emitted.
    if (row == current)
        return;
    checkBrowseMode();
    current = row;
    Q_EMIT q->currentRowChanged(current);
    // Not forced: details refetch only if their linked values changed.
    notifyDetails(false);
}

DataSet::DataSet(const QString &name, Database &database, QObject *parent)
    : QObject(parent), d(new Private(this, name, database))
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    // Details lose their master and the master forgets this detail, so neither keeps a pointer to
    // this data set.
    for (DataSet *detail : std::as_const(d->details))
        detail->d->master = nullptr;
    if (d->master)
        d->master->d->details.removeAll(this);
    delete d;
}

QString DataSet::name() const
{
    return d->name;
}

void DataSet::setSql(const QString &sql)
{
    // The old rows go with the old statement; the new one runs at the next open().
    close();
    d->sql = sql;
}

QString DataSet::sql() const
{
    return d->sql;
}

void DataSet::setUpdateTable(const QString &table, const QString &keyField)
{
    d->explicitTable = table;
    d->explicitKey = keyField;
}

// Moves this data set from the old master's detail list to the new one; the new master's values
// are bound at the next fetch.
void DataSet::setMaster(DataSet *master)
{
    if (d->master)
        d->master->d->details.removeAll(this);
    d->master = master;
    if (master)
        master->d->details.append(this);
}

DataSet *DataSet::master() const
{
    return d->master;
}

void DataSet::setParam(const QString &name, const QVariant &value)
{
    d->params.insert(name, value);
}

QVariant DataSet::param(const QString &name) const
{
    for (auto it = d->params.constBegin(); it != d->params.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void DataSet::setFields(const QList<Field> &fields)
{
    d->declared = fields;
}

// The format goes into the declared fields, which later fetches read, and into the open field,
// with a reset so that views redraw. An undeclared field is declared as a copy of the fetched
// field when open, else by name only.
void DataSet::setFieldFormat(const QString &field, const QString &displayFormat)
{
    bool found = false;
    for (Field &f : d->declared)
        if (f.name.compare(field, Qt::CaseInsensitive) == 0) {
            f.displayFormat = displayFormat;
            found = true;
        }
    const int index = fieldIndex(field);
    if (!found) {
        Field f;
        f.name = field;
        if (index >= 0)
            f = d->fields[index];
        f.displayFormat = displayFormat;
        d->declared.append(f);
    }
    if (index >= 0) {
        Q_EMIT rowsAboutToReset();
        d->fields[index].displayFormat = displayFormat;
        Q_EMIT rowsReset();
    }
}

void DataSet::setOpenPosition(const QString &field, std::function<QVariant()> value)
{
    d->openField = field;
    d->openValue = std::move(value);
}

void DataSet::open()
{
    // Opening an open data set neither refetches nor moves the cursor; refresh() does.
    if (!d->open)
        d->fetch();
}

void DataSet::close()
{
    // Closing a closed data set emits nothing.
    if (!d->open)
        return;
    Q_EMIT rowsAboutToReset();
    d->open = false;
    d->state = Inactive;
    d->columns.clear();
    d->pool.clear();
    d->order.clear();
    d->fields.clear();
    d->fieldByName.clear();
    d->current = -1;
    d->eof = d->bof = true;
    Q_EMIT closed();
    Q_EMIT rowsReset();
    Q_EMIT stateChanged(Inactive);
    Q_EMIT currentRowChanged(-1);
}

bool DataSet::isOpen() const
{
    return d->open;
}

void DataSet::refresh()
{
    // A pending edit is posted first so that the refetch reads it back.
    d->checkBrowseMode();
    const QVariant keyValue = d->open && !d->key.isEmpty() ? value(d->key) : QVariant();
    const QString keyName = d->key;
    auto openField = d->openField;
    auto openValue = d->openValue;
    // The refetch returns to the current row by its key: the open position points at the key's
    // value for this one fetch and is restored afterwards, also when the fetch throws.
    if (keyValue.isValid()) {
        d->openField = keyName;
        d->openValue = [keyValue] { return keyValue; };
    }
    try {
        d->fetch();
    } catch (...) {
        d->openField = openField;
        d->openValue = openValue;
        throw;
    }
    d->openField = openField;
    d->openValue = openValue;
}

void DataSet::execSql(const QString &sql, const QVariantMap &extra)
{
    Statement statement(d->database.handle(), sql);
    QVariantMap values = d->parameterValues(statement.parameterNames());
    // An extra value replaces a bound parameter of the same name in any letter case: extra {"ID":
    // 5} removes a computed "id" before inserting its own.
    for (auto it = extra.constBegin(); it != extra.constEnd(); ++it) {
        for (auto v = values.begin(); v != values.end();)
            v = v.key().compare(it.key(), Qt::CaseInsensitive) == 0 ? values.erase(v) : std::next(v);
        values.insert(it.key(), it.value());
    }
    statement.bind(values);
    statement.run();
}

int DataSet::fieldCount() const
{
    return int(d->fields.size());
}
const DataSet::Field &DataSet::field(int index) const
{
    return d->fields.at(index);
}
int DataSet::fieldIndex(const QString &name) const
{
    return d->fieldByName.value(name.toLower(), -1);
}

int DataSet::rowCount() const
{
    return int(d->order.size());
}
int DataSet::currentRow() const
{
    return d->current;
}

bool DataSet::setCurrentRow(int row)
{
    if (!d->open || row < 0 || row >= rowCount())
        return false;
    // Choosing a row explicitly clears both ends before the move.
    d->eof = d->bof = false;
    d->moveTo(row);
    return true;
}

void DataSet::first()
{
    if (!d->open)
        return;
    // On an empty set the cursor stays where it is, and bof and eof are both set.
    if (rowCount() > 0)
        d->moveTo(0);
    d->bof = true;
    d->eof = rowCount() == 0;
}

void DataSet::last()
{
    if (!d->open)
        return;
    // On an empty set bof and eof are both set, as in first().
    if (rowCount() > 0)
        d->moveTo(rowCount() - 1);
    d->eof = true;
    d->bof = rowCount() == 0;
}

void DataSet::next()
{
    if (!d->open)
        return;
    if (d->current + 1 < rowCount()) {
        d->moveTo(d->current + 1);
        d->bof = false;
    } else {
        // Past the last row the cursor stays, a pending edit is still settled, and eof is set,
        // which ends a next() loop.
        d->checkBrowseMode();
        d->eof = true;
    }
}

void DataSet::prior()
{
    if (!d->open)
        return;
    if (d->current > 0) {
        d->moveTo(d->current - 1);
        d->eof = false;
    } else {
        // Before the first row the cursor stays and bof is set, as next() does at the other end.
        d->checkBrowseMode();
        d->bof = true;
    }
}

bool DataSet::eof() const
{
    return d->eof;
}
bool DataSet::bof() const
{
    return d->bof;
}

bool DataSet::locate(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        return false;
    // Settles a pending edit even when nothing is found. The visible rows are scanned in order and
    // the first match wins; text fields compare as strings.
    d->checkBrowseMode();
    for (int r = 0; r < rowCount(); ++r) {
        const QVariant v = d->stored(d->order[r], f);
        const bool equal = d->columns[f].type == Text ? v.toString() == value.toString() : v == value;
        if (equal) {
            setCurrentRow(r);
            return true;
        }
    }
    return false;
}

QVariant DataSet::value(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || d->current < 0)
        return {};
    return d->stored(d->order[d->current], f);
}

QString DataSet::text(const QString &field) const
{
    const int f = fieldIndex(field);
    if (f < 0 || d->current < 0)
        return {};
    const QVariant v = value(field);
    // NULL gives an empty string. Double goes through Formats::fromDouble and DateTime becomes ISO
    // text, unlike displayText(), which applies the display format.
    if (v.isNull())
        return {};
    switch (d->fields[f].type) {
    case Double:
        return Formats::fromDouble(v.toDouble());
    case DateTime:
        return Statement::isoText(v.toDateTime());
    default:
        return v.toString();
    }
}

QString DataSet::displayText(const QString &field) const
{
    const int f = fieldIndex(field);
    return f < 0 || d->current < 0 ? QString() : displayTextAt(d->current, f);
}

qint64 DataSet::integer(const QString &field) const
{
    const QVariant v = value(field);
    // A Double is rounded to the nearest integer, so 2.6 gives 3; NULL and unknown fields give 0.
    if (v.typeId() == QMetaType::Double)
        return qRound64(v.toDouble());
    return v.toLongLong();
}

double DataSet::number(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QString)
        return Formats::toDouble(v.toString());
    return v.toDouble();
}

QDateTime DataSet::dateTime(const QString &field) const
{
    const QVariant v = value(field);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // Other values are parsed as ISO text; text that does not parse gives an invalid QDateTime.
    qint64 packed = 0;
    const QByteArray text = v.toString().toUtf8();
    return parseIsoDateTime(text.constData(), int(text.size()), packed) ? unpackDateTime(packed) : QDateTime();
}

QVariant DataSet::valueAt(int row, int fieldIndex) const
{
    // Out-of-range rows and fields give an invalid QVariant instead of throwing.
    if (row < 0 || row >= rowCount() || fieldIndex < 0 || fieldIndex >= fieldCount())
        return {};
    return d->stored(d->order[row], fieldIndex);
}

QString DataSet::displayTextAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    if (v.isNull())
        return {};
    const Field &f = d->fields[fieldIndex];
    switch (f.type) {
    case Double:
        return f.displayFormat.isEmpty() ? Formats::fromDouble(v.toDouble())
                                         : Formats::formatFloat(f.displayFormat, v.toDouble());
    case Integer:
        // With a format, integers are formatted through the floating-point formatter.
        return f.displayFormat.isEmpty() ? v.toString() : Formats::formatFloat(f.displayFormat, v.toDouble());
    case DateTime: {
        const QDateTime dt = v.toDateTime();
        if (!f.displayFormat.isEmpty())
            return Formats::formatDateTime(f.displayFormat, dt);
        // Midnight shows as the date alone.
        const QString date = Formats::shortDateText(dt.date());
        return dt.time() == QTime(0, 0) ? date : date + QLatin1Char(' ') + Formats::longTimeText(dt.time());
    }
    default:
        return v.toString();
    }
}

void DataSet::sortBy(const QString &order)
{
    // Before opening, the fields are not known yet: the sort is checked at the fetch.
    const std::vector<SortKey> keys = d->parseSort(order, d->open);
    // Parsed before a pending edit is settled, so a bad field name throws before anything is
    // posted.
    d->checkBrowseMode();
    d->sortSpec = order;
    d->sortKeys = keys;
    if (!d->open)
        return;
    // A new sort starts at the first row, as a fresh fetch does.
    Q_EMIT rowsAboutToReset();
    // -1 keeps no row: the cursor goes to the first visible row.
    d->applyOrder(-1);
    d->bof = true;
    d->eof = d->order.empty();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(d->current);
    d->notifyDetails(false);
}

void DataSet::setSortEndsOnFetch(bool ends)
{
    // When set, the next fetch clears the sort spec and the rows come in statement order.
    d->sortEndsOnFetch = ends;
}

QString DataSet::sortSpec() const
{
    return d->sortSpec;
}

void DataSet::setFilter(std::function<bool(const DataSet &, int)> accept)
{
    d->checkBrowseMode();
    d->filter = std::move(accept);
    if (!d->open)
        return;
    Q_EMIT rowsAboutToReset();
    // The stored row under the cursor, so the cursor can stay on it when it passes the filter.
    const int keep = d->current >= 0 ? d->order[d->current] : -1;
    // While the filter runs, every fetched row is visible.
    std::function<bool(const DataSet &, int)> f;
    std::swap(f, d->filter);
    // This first pass, without a filter, puts `current` on the kept row among all sorted rows, so
    // a filter that reads the current row sees the row that order points at.
    d->applyOrder(keep);
    std::swap(f, d->filter);
    d->applyOrder(keep);
    // bof and eof are both true only when no row passes the filter; otherwise both are cleared.
    d->eof = d->bof = d->order.empty();
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(d->current);
    d->notifyDetails(false);
}

void DataSet::clearFilter()
{
    setFilter({});
}

DataSet::State DataSet::state() const
{
    return d->state;
}

void DataSet::insert()
{
    d->checkBrowseMode();
    // The pending row is settled before the modifiable check, so it is committed even when the
    // insert then throws.
    d->requireModifiable();
    // The new row takes the master's values of the linked fields.
    QVariantMap linked = d->currentMasterValues();
    Q_EMIT rowsAboutToReset();
    // Every column gets a NULL cell at its end, so the new stored row is the last one, which
    // cancel() relies on when it pops it off.
    for (Column &c : d->columns)
        c.appendNull();
    const int srow = int(d->storedCount() - 1);
    for (auto it = linked.constBegin(); it != linked.constEnd(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0)
            d->setStored(srow, f, it.value());
    }
    // New rows go to the end, where a fetch of the table would put them too.
    const int at = rowCount();
    d->order.insert(d->order.begin() + at, srow);
    d->current = at;
    d->state = Insert;
    // Not yet modified: a move away drops the row through checkBrowseMode() unless a value has
    // been set.
    d->modified = false;
    d->eof = d->bof = false;
    Q_EMIT rowsReset();
    Q_EMIT stateChanged(Insert);
    Q_EMIT currentRowChanged(at);
    d->notifyDetails(false);
}

void DataSet::edit()
{
    // Already editing: the backup keeps the values from before the first change.
    if (d->state == Insert || d->state == Edit)
        return;
    d->requireModifiable();
    if (d->current < 0)
        throw DbError(QStringLiteral("Набор данных %1 пуст").arg(d->name));
    // A snapshot of every field, which cancel() writes back.
    d->backup.clear();
    for (int f = 0; f < fieldCount(); ++f)
        d->backup.append(valueAt(d->current, f));
    d->state = Edit;
    d->modified = false;
    Q_EMIT stateChanged(Edit);
}

void DataSet::setValue(const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (f < 0)
        throw DbError(QStringLiteral("Нет поля %1 в наборе данных %2").arg(field, d->name));
    // In Browse a change starts an edit; while Inactive, requireOpen() below throws.
    if (d->state == Browse)
        edit();
    d->requireOpen();
    if (d->fields[f].readOnly)
        throw DbError(QStringLiteral("Поле %1 только для чтения").arg(d->fields[f].name));
    // Only the stored cell changes; the table sees it at post().
    d->setStored(d->order[d->current], f, value);
    d->modified = true;
    Q_EMIT fieldValueChanged(f);
}

void DataSet::checkBrowseMode()
{
    d->checkBrowseMode();
}

void DataSet::post()
{
    // Emitted even with nothing pending, so that editors can push their values first.
    Q_EMIT commitRequested();
    if (d->state != Insert && d->state != Edit)
        return;
    const int srow = d->order[d->current];
    QStringList names;
    QVariantMap values;
    for (int f = 0; f < fieldCount(); ++f) {
        if (!d->writable[f])
            continue;
        names.append(d->fields[f].name);
        // Placeholders are named by field index: with writable fields 0 and 2, values v0 and v2
        // bind to ":v0,:v2". The column names are quoted with double quotes.
        values.insert(QStringLiteral("v%1").arg(f), d->stored(srow, f));
    }
    QStringList placeholders;
    for (int f = 0; f < fieldCount(); ++f)
        if (d->writable[f])
            placeholders.append(QStringLiteral(":v%1").arg(f));
    auto quoted = [](const QString &name) -> QString { return QLatin1Char('"') + name + QLatin1Char('"'); };
    const int keyIndex = fieldIndex(d->key);
    if (d->state == Insert) {
        QStringList columns;
        for (const QString &n : names)
            columns.append(quoted(n));
        // With no writable column the row is inserted with the table's defaults.
        const QString sql = columns.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoted(d->table))
                                              : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                    .arg(quoted(d->table), columns.join(QLatin1Char(',')),
                                                         placeholders.join(QLatin1Char(',')));
        d->database.exec(sql, values);
        // The key field takes the rowid that SQLite gave the new row.
        d->setStored(srow, keyIndex, QVariant::fromValue<qint64>(sqlite3_last_insert_rowid(d->database.handle())));
    } else {
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets.append(quoted(names[i]) + QLatin1Char('=') + placeholders[i]);
        values.insert(QStringLiteral("key"), d->stored(srow, keyIndex));
        // With no writable column nothing is executed, but the row still returns to Browse.
        if (!sets.isEmpty())
            d->database.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3=:key")
                                 .arg(quoted(d->table), sets.join(QLatin1Char(',')), quoted(d->key)),
                             values);
    }
    d->state = Browse;
    d->modified = false;
    d->backup.clear();
    if (!d->belongsToMaster(srow)) {
        // The row went to another master row (or there is none): a detail shows only its master's rows.
        Q_EMIT rowsAboutToReset();
        d->dropStored(d->current);
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(Browse);
        Q_EMIT currentRowChanged(d->current);
        d->notifyDetails(false);
        return;
    }
    // A sorted data set puts the row where it now belongs.
    if (!d->sortKeys.empty()) {
        Q_EMIT rowsAboutToReset();
        // Keeps the cursor on the posted row at its new place.
        d->applyOrder(srow);
        Q_EMIT rowsReset();
        Q_EMIT currentRowChanged(d->current);
    }
    Q_EMIT stateChanged(Browse);
    Q_EMIT currentValuesChanged();
    d->notifyDetails(false);
}

void DataSet::cancel()
{
    if (d->state == Insert) {
        Q_EMIT rowsAboutToReset();
        // The inserted row is the last stored one, so popping each column removes it without
        // renumbering `order`.
        d->order.erase(d->order.begin() + d->current);
        for (Column &c : d->columns)
            c.popBack();
        d->current = std::min(d->current, rowCount() - 1);
        d->state = Browse;
        d->modified = false;
        Q_EMIT rowsReset();
        Q_EMIT stateChanged(Browse);
        Q_EMIT currentRowChanged(d->current);
    } else if (d->state == Edit) {
        const int srow = d->order[d->current];
        for (int f = 0; f < fieldCount(); ++f)
            d->setStored(srow, f, d->backup.value(f));
        d->state = Browse;
        d->modified = false;
        d->backup.clear();
        Q_EMIT stateChanged(Browse);
        Q_EMIT currentValuesChanged();
    } else {
        return;
    }
    d->notifyDetails(false);
}

void DataSet::deleteCurrent()
{
    if (d->state == Insert) {
        // An unposted insert has nothing in the table; it is only dropped.
        cancel();
        return;
    }
    if (d->state == Edit)
        cancel();
    if (d->current < 0)
        return;
    d->requireModifiable();
    const int srow = d->order[d->current];
    // The row leaves the table first; it is dropped from the fetched rows only when the DELETE has
    // not thrown.
    d->database.exec(QStringLiteral("DELETE FROM \"%1\" WHERE \"%2\"=:key").arg(d->table, d->key),
                     {{QStringLiteral("key"), d->stored(srow, fieldIndex(d->key))}});
    Q_EMIT rowsAboutToReset();
    d->dropStored(d->current);
    Q_EMIT rowsReset();
    Q_EMIT currentRowChanged(d->current);
    d->notifyDetails(false);
}

bool DataSet::canModify() const
{
    // The same test as requireModifiable(), without throwing.
    return d->open && !d->table.isEmpty() && !d->key.isEmpty() && d->fieldByName.contains(d->key.toLower());
}

QString DataSet::updateTable() const
{
    return d->table;
}
QString DataSet::keyField() const
{
    return d->key;
}
