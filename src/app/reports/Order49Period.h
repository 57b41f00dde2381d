#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

// The period of "Приказ 49", asked before each report: two date pickers
// (DateTimePicker1, DateTimePicker2) that start at the period chosen last (the
// user's settings), or at the month so far. "Сформировать" keeps the period
// for the next time, the earlier date first.
class Order49Period : public QDialog
{
    Q_OBJECT
public:
    Order49Period(const QDate &today, QWidget *parent);

    QDate from() const;
    QDate to() const;

    // Shows the pickers at the period chosen last.
    void showLastPeriod();

    void accept() override;

private:
    const QDate m_today;
    QDateEdit *DateTimePicker1, *DateTimePicker2;
};
