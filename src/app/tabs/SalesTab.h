#pragma once

#include "reports/ReportCommands.h"
#include "reports/SalesFilter.h"

#include <QWidget>

class ActivityLog;
class Database;
class SalesLinesModel;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// The tab "Отчёт Продаж": the sales grid over the active register's sales
// lines, the name filter and the filter panel with "Применить". It owns its
// controls; the report commands read what they need of it through
// reportInputs(), linesForReport() and the picker dates.
class SalesTab : public QWidget {
    Q_OBJECT
public:
    // `startDate` is the program's start date.
    SalesTab(Database &database, ActivityLog &log, const QDate &startDate, QWidget *parent = nullptr);

    // What the report commands take from the tab: the sort switch, the fields of
    // the grid's first two columns and the period.
    ReportCommands::Inputs reportInputs() const;
    // The dates of the two pickers.
    QDate fromDate() const;
    QDate toDate() const;

    // The lines as the grid lists them.
    RowQuery listedLines() const;
    // The lines as a sales report reads them, sorted as the command wants
    // (which the grid then shows too); throws AppError when the list is closed.
    RowQuery linesForReport(ReportCommands::Command command);

    // "Применить".
    void applyFilter();

public Q_SLOTS:
    // Another register became the active one: its lines, unsorted.
    void showRegister(const QString &zn);
    // The register's journal changed (a deletion): its lines again, unsorted.
    void reload();
    // An exchange with a register opens a list that a failed filter left closed,
    // with every line of the register.
    void reopenIfClosed();
    // No rows (a closed database).
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The pickers' full bounds: the date shown with the time each keeps.
    QDateTime fromBound() const;
    QDateTime toBound() const;
    // Fields shown in the grid's first and second columns (columns can be moved).
    QString columnField(int visualColumn) const;
    void nameFilterChanged();
    void titleClicked(int column);
    // Reads the grid's lines, or, while the tab lies hidden behind another in
    // the shown window, once it is shown: years of sales lines cost nothing
    // until they are looked at.
    void readLines();

    ActivityLog &m_log;
    QTableView *dbgrd3;
    QLineEdit *edt5;
    QLabel *lbl7, *lbl4, *lbl5, *lbl6;
    QDateEdit *dtp1, *dtp2;
    QLineEdit *edt4, *edt3;
    QComboBox *cbb1;
    QCheckBox *CheckBox1;
    bool m_linesPending = false;
    QPushButton *Button4;
    SalesLinesModel *m_model;
    SalesFilter m_filter;
    QTime m_fromTime, m_toTime;
};
