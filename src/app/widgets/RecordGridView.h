#pragma once

#include <QTableView>

class QValidator;
class RecordTableModel;

// A grid over a record model: its current row is the model's current row,
// cells edit the model in place (pick lists and masked columns included).
class RecordGridView : public QTableView
{
    Q_OBJECT
public:
    explicit RecordGridView(QWidget *parent = nullptr);

    // Shows the model with its columns' widths.
    void setRecordModel(RecordTableModel *model);
    RecordTableModel *recordModel() const { return m_model; }
    // Cells of `column` take only what `validator` accepts.
    void setColumnValidator(int column, QValidator *validator);

protected:
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    void showCurrentRow();
    // Hands what the open cell editor holds to the model and closes it.
    void commitOpenEditor();

    RecordTableModel *m_model = nullptr;
    bool m_following = false;
    bool m_committing = false;
};
