#pragma once

#include <QWidget>

class DataGrid;
class DataNavigator;
class DBMemo;
class QPushButton;
class TForm1;
class TForm2;

// The tab "Регистрация PPO": the register list with its navigator, and the
// active register's header lines.
class RegistersTab : public QWidget
{
    Q_OBJECT
public:
    RegistersTab(TForm1 &form1, TForm2 &form2, QWidget *parent);

    // Serial-number prefixes offered in the register grid, one per register family.
    static const QStringList SerialPrefixes;

    DataGrid *DBGrid2;
    DataNavigator *DBNavigator1;
    DBMemo *DBMemo1;
    // "Обновить": reads the header lines; the header command connects and enables it.
    QPushButton *Button5;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Leaving the tab or closing the program posts the row being edited.
    void postPendingRow();

    QWidget *m_page;
};
