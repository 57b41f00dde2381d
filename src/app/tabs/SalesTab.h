#pragma once

#include "reports/ReportCommands.h"
#include "reports/SalesFilter.h"

#include <QWidget>

class ActivityLog;
class DataSetModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class TForm2;

// The tab "Отчёт Продаж": the sales grid over qry_rep, the name filter and the
// filter panel with "Применить". It owns its controls; the report commands read
// what they need of it through reportInputs() and the picker dates.
class SalesTab : public QWidget {
    Q_OBJECT
public:
    // `startDate` is the program's start date.
    SalesTab(TForm2 &data, ActivityLog &log, const QDate &startDate, QWidget *parent = nullptr);

    // What the report commands take from the tab: the sort switch, the fields of
    // the grid's first two columns and the period.
    ReportCommands::Inputs reportInputs() const;
    // The dates of the two pickers.
    QDate fromDate() const;
    QDate toDate() const;

    // "Применить".
    void applyFilter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pickers' full bounds: the date shown with the time each keeps.
    QDateTime fromBound() const;
    QDateTime toBound() const;
    // Fields shown in the grid's first and second columns (columns can be moved).
    QString columnField(int visualColumn) const;
    void nameFilterChanged();
    void titleClicked(int column);

    TForm2 &m_data;
    ActivityLog &m_log;
    QTableView *dbgrd3;
    QLineEdit *edt5;
    QLabel *lbl7, *lbl4, *lbl5, *lbl6;
    QDateEdit *dtp1, *dtp2;
    QLineEdit *edt4, *edt3;
    QComboBox *cbb1;
    QCheckBox *CheckBox1;
    QPushButton *Button4;
    DataSetModel *m_model;
    SalesFilter m_filter;
    QTime m_fromTime, m_toTime;
};
