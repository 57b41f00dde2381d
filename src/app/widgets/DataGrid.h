#pragma once

#include "db/DataSetModel.h"

#include <QTableView>

class DataSet;

// A grid over a data set: its current row is the data set's current row, cells
// edit the data set in place (pick lists and masked columns included).
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    // Shows `dataSet` with these columns (widths, titles, alignments...); no
    // columns: every field.
    void setDataSet(DataSet *dataSet, const QList<DataSetModel::Column> &columns = {});
    DataSet *dataSet() const { return m_model ? m_model->dataSet() : nullptr; }
    DataSetModel *dataModel() const { return m_model; }

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void showCurrentRow();
    // Hands what the open cell editor holds to the data set and closes it.
    void commitOpenEditor();

    DataSetModel *m_model = nullptr;
    bool m_following = false;
    bool m_committing = false;
};
