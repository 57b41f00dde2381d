#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Database;

// A named data set: a statement with `:name` parameters, an optional master
// whose current row fills the parameters of the same name, and a fully fetched
// store of rows with a current row. It sorts and filters the fetched rows,
// inserts, edits, posts, cancels and deletes, and tells views and details
// through signals. UI thread only.
//
// Field names are case-insensitive ("Z" and "z" are one field). Date-time
// values travel as QDateTime (stored as ISO text "YYYY-MM-DD HH:MM:SS").
// Failures of the database throw DbError (an AppError).
class DataSet : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Insert, Edit };
    enum FieldType { Text, Integer, Double, DateTime };

    struct Field {
        QString name;
        FieldType type = Text;
        int width = 0;         // text width in characters; 0 = not limited
        QString displayFormat; // "0.00", "dd.mm.yyyy"...; empty = as stored
        bool readOnly = false; // autonumber keys and computed columns
    };

    DataSet(const QString &name, Database &database, QObject *parent = nullptr);
    ~DataSet() override;

    QString name() const;

    // The statement. Replacing it closes the data set.
    void setSql(const QString &sql);
    QString sql() const;
    // The table that insert/edit/delete write to and its key column; derived
    // from "select * from tb_x" statements, set explicitly for others.
    void setUpdateTable(const QString &table, const QString &keyField);

    // Master/detail: parameters named like a master field take the master's
    // current value (NULL when the master is empty); the detail follows the
    // master's moves and changes.
    void setMaster(DataSet *master);
    DataSet *master() const;
    // A parameter not filled by the master.
    void setParam(const QString &name, const QVariant &value);
    QVariant param(const QString &name) const;

    // Declared fields (types, widths, formats); columns of the result that are
    // not declared get a field of their own from the statement.
    void setFields(const QList<Field> &fields);
    void setFieldFormat(const QString &field, const QString &displayFormat);

    void open();
    void close();
    bool isOpen() const;
    // Where open() and refresh() place the current row: on the first row whose
    // `field` equals what `value` gives at that moment, else on the first row.
    // The details follow only the final position.
    void setOpenPosition(const QString &field, std::function<QVariant()> value);
    // Close and open again; the current row stays on the same key where it can.
    void refresh();
    // Executes a statement that returns no rows, with this data set's parameters
    // (master values included) plus `extra`.
    void execSql(const QString &sql, const QVariantMap &extra = {});

    // Fields of the open data set.
    int fieldCount() const;
    const Field &field(int index) const;
    int fieldIndex(const QString &name) const; // -1 when absent

    // Rows (after filter and sort) and the current row.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    int currentRow() const; // -1 when empty or inactive
    bool setCurrentRow(int row);
    void first();
    void last();
    void next(); // past the last row sets eof()
    void prior();
    bool eof() const;
    bool bof() const;
    // Moves to the first row whose field equals value; false when none.
    bool locate(const QString &field, const QVariant &value);

    // Values of the current row (of the row being inserted or edited).
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;        // as stored, no display format
    QString displayText(const QString &field) const; // with the display format
    qint64 integer(const QString &field) const;
    double number(const QString &field) const;
    QDateTime dateTime(const QString &field) const;
    // Any row, by row index and field index (views).
    QVariant valueAt(int row, int fieldIndex) const;
    QString displayTextAt(int row, int fieldIndex) const;

    // Sorting and filtering work on the fetched rows. `spec` is
    // "field ASC|DESC[, field ASC|DESC]"; empty removes the sort. The sort
    // moves to the first row and stays for later fetches until replaced.
    void sortBy(const QString &spec);
    QString sortSpec() const;
    // When set, every fetch (open, refresh, a move of the master) ends the sort.
    void setSortEndsOnFetch(bool ends);
    // While `accept` runs, rows are counted over all fetched rows (sorted), so
    // it reads a row with valueAt(row, fieldIndex) and the like.
    void setFilter(std::function<bool(const DataSet &, int row)> accept);
    void clearFilter();

    // Editing. insert() starts a new row at the end that takes the master's linked fields;
    // post() writes it (an autonumber key is read back); cancel() drops it.
    // A detail's row posted with linked fields that no longer match the master's
    // current row leaves the fetched rows (it is in the table, under its own master).
    State state() const;
    void insert();
    void edit();
    void setValue(const QString &field, const QVariant &value);
    void post();
    void cancel();
    // Leaves editing as a move to another row does: posts the row being edited,
    // or drops a new row that nothing was typed into.
    void checkBrowseMode();
    void deleteCurrent();
    // True when the data set has a table and key to write to.
    bool canModify() const;
    QString updateTable() const;
    QString keyField() const;

Q_SIGNALS:
    void opened();
    void closed();
    void rowsAboutToReset(); // the rows are about to change as a whole
    void rowsReset();        // fetched again, sorted, filtered, a row inserted, dropped or deleted
    void currentRowChanged(int row);
    void currentValuesChanged();            // the current row's values changed (post, cancel)
    void fieldValueChanged(int fieldIndex); // one value of the current row was set
    void stateChanged(DataSet::State state);
    // About to post or leave the row being edited: views hand over what an open
    // cell editor holds, so that it is part of the row.
    void commitRequested();

private:
    struct Private;
    Private *d;
};
