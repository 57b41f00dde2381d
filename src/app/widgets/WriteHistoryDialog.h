#pragma once

#include <QDialog>
#include <QList>

class Database;
class QTableView;
class TextTableModel;

// "История записи" of a register: its goods writes, newest first, and below
// them the goods of the chosen write with each changed field's value before
// and after. Read from the database when it opens; a database that cannot be
// read throws DbError from the constructor.
class WriteHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    WriteHistoryDialog(Database &database, const QString &zn, QWidget *parent = nullptr);

    // The write listed in `row` becomes the chosen one.
    void chooseWrite(int row);

private:
    Database &m_database;
    QList<qint64> m_writeIds; // by row of the list
    QTableView *m_writes;
    TextTableModel *m_writeRows;
    TextTableModel *m_goodsRows;
};
