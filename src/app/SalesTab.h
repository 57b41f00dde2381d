#pragma once

#include "reports/SalesFilter.h"

#include <QObject>

class ActivityLog;
class DataSetModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TForm2;

// The tab "Отчёт Продаж": the sales grid over qry_rep, the name filter and the
// filter panel with "Применить".
class SalesTab : public QObject {
    Q_OBJECT
public:
    // Builds the tab's widgets into `page`; `startDate` is the program's start date.
    SalesTab(QWidget *page, TForm2 &data, ActivityLog &log, const QDate &startDate);

    QTableView *dbgrd3;
    QLineEdit *edt5;
    QLabel *lbl7, *lbl4, *lbl5, *lbl6;
    QDateEdit *dtp1, *dtp2;
    QLineEdit *edt4, *edt3;
    QComboBox *cbb1;
    QCheckBox *CheckBox1;
    QPushButton *Button4;

    // The pickers' full bounds: the date shown with the time each keeps.
    QDateTime fromBound() const;
    QDateTime toBound() const;
    // Fields shown in the grid's first and second columns (columns can be moved).
    QString columnField(int visualColumn) const;

    void Button4Click();
    void edt5Change();
    void dbgrd3TitleClick(int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm2 &m_data;
    ActivityLog &m_log;
    DataSetModel *m_model;
    SalesFilter m_filter;
    QTime m_fromTime, m_toTime;
};
