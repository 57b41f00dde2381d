#pragma once

#include "app/models/GridColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <QVariantMap>

// A table model over the rows of one small table that the user edits in
// place and through a record navigator: a current row, and the row being
// inserted or edited held apart until it is posted through the table's
// repository (the subclass). Columns come from a column list; RawValueRole
// gives a value as stored, Qt::EditRole the text an editor starts from.
// Failures of the database and values that do not fit their field throw
// AppError. UI thread only.
class RecordTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum State { Browse, Insert, Edit };
    struct Column : GridColumn {
        QStringList pickList; // the in-cell editor offers these
        bool masked = false;  // shown as '*' per character
    };
    // One row: its key and its values by field name.
    struct Record {
        qint64 key = 0;
        QVariantMap values;
    };
    static constexpr int RawValueRole = Qt::UserRole + 1;

    explicit RecordTableModel(QList<Column> columns, QObject *parent = nullptr);

    const Column &column(int index) const { return m_columns.at(index); }
    void setPickList(int column, const QStringList &items) { m_columns[column].pickList = items; }

    // Reads the rows again; the current row stays on the same key where it can
    // (a row being inserted or edited is dropped).
    void reload();
    // No rows (a closed database).
    void clear();

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    // The first row whose field holds the value becomes current; false when none.
    bool locate(const QString &field, const QVariant &value);
    bool isEmpty() const { return m_rows.isEmpty(); }

    State state() const { return m_state; }
    // A new row at the end, current and empty.
    void insert();
    // The current row's values held apart for editing.
    void edit();
    // A value of the current row; starts editing in Browse.
    void setValue(const QString &field, const QVariant &value);
    void post();
    void cancel();
    // Leaves editing as a move to another row does: posts the row being edited,
    // drops a new row that nothing was typed into.
    void checkBrowseMode();
    // Deletes the current row from the table.
    void removeCurrent();

    // Values of the current row (the one being edited included), and of any row.
    QVariant value(const QString &field) const;
    QString text(const QString &field) const;
    QVariant valueAt(int row, const QString &field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Makes the row current, starts editing and sets the value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

Q_SIGNALS:
    void currentRowChanged(int row);
    void stateChanged(RecordTableModel::State state);
    // The current row's values changed (set, posted, cancelled, read again).
    void currentValuesChanged();
    // About to post or leave the row being edited: views hand over what an
    // open cell editor holds, so that it is part of the row.
    void commitRequested();

protected:
    // The table behind the model.
    virtual QList<Record> readAll() = 0;
    virtual qint64 add(const Record &record) = 0;
    virtual void save(const Record &record) = 0;
    virtual void remove(const Record &record) = 0;
    // The value a typed text stands for in the field (numbers), as stored.
    virtual QVariant fromText(const QString &field, const QString &text) const;
    // How a value shows in the grid.
    virtual QString displayText(const QString &field, const QVariant &value) const;

private:
    void setState(State state);
    // Takes a row out; the current row becomes the one in its place.
    void dropRow(int row);

    QList<Column> m_columns;
    QList<Record> m_rows;
    int m_current = -1;
    State m_state = Browse;
    Record m_backup; // the edited row as it was
    bool m_modified = false;
    bool m_changingRows = false;
};
