#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QStringList>
#include <vector>

class DataSet;

// A table model over a data set, one model column per column description. Views show
// the data set through it: titles, widths, alignments, display formats, pick
// lists and masked columns.
class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString title;  // empty: the field name
        int width = 64; // pixels
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
        QString displayFormat; // empty: the field's own
        bool readOnly = false;
        QStringList pickList; // the in-cell editor offers these
        bool masked = false;  // shown as '*' per character
    };
    // The value as stored (numbers as numbers), for sorting and tests.
    static constexpr int RawValueRole = Qt::UserRole + 1;

    // No columns: one column per field of the open data set.
    explicit DataSetModel(DataSet *dataSet, const QList<Column> &columns = {}, QObject *parent = nullptr);

    DataSet *dataSet() const { return m_dataSet; }
    const Column &column(int index) const { return m_columns.at(index); }
    void setPickList(int column, const QStringList &items) { m_columns[column].pickList = items; }
    // Alignment of the titles; centred unless set.
    void setTitleAlignment(Qt::Alignment alignment) { m_titleAlignment = alignment; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Moves the data set to the row, starts editing and sets the value.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

private:
    void resolveFields();
    const QList<Column> &columns() const;

    DataSet *m_dataSet;
    QList<Column> m_columns;
    bool m_allFields;
    std::vector<int> m_fieldIndex;
    Qt::Alignment m_titleAlignment = Qt::AlignCenter;
};
