#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

// A read-only table of texts under column titles, each row with a background
// of its own (none when invalid): the lists that a command fills at once.
class TextTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TextTableModel(QStringList titles, QObject *parent = nullptr);

    struct Row {
        QStringList texts;
        QColor background;
    };
    void setRows(QList<Row> rows);
    QString text(int row, int column) const { return m_rows.value(row).texts.value(column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_titles;
    QList<Row> m_rows;
};
