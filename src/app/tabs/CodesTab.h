#pragma once

#include "core/CommandContext.h"

#include <QStringList>
#include <QWidget>

class AbbreviationsModel;
class Database;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class QueryTableModel;
class RecordGridView;
class RecordNavigator;
class UktZedCodesModel;

// The tab "Код УКТ ВЭД": the abbreviation table tb_k (goods-name fragment ->
// UKT ZED code) and the table of codes offered for choice, tb_kf, each with its
// grid and navigator; beside the abbreviations the active register's sold
// goods that have no type yet, which a type and a coefficient (a row of tb_k
// under the goods' name) bring into the "Приказ 49" summary. It owns its
// controls and models; the code list it offers (read at start and on the code
// table's refresh) goes to whoever else offers the codes through
// uktZedCodesChanged.
class CodesTab : public QWidget
{
    Q_OBJECT
public:
    CodesTab(CommandContext context, Database &database, QWidget *parent);

    // The UKT ZED codes as last read.
    QStringList uktZedCodes() const { return m_codes; }

public Q_SLOTS:
    // Both tables and the pick lists read again; and no rows (a closed database).
    void reload();
    void clear();
    // The sold goods without a type of this register.
    void showRegister(const QString &zn);

Q_SIGNALS:
    void uktZedCodesChanged(const QStringList &codes);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAbbreviationGrid();
    void buildCodeGrid();
    // Reads the code list again, for the pick lists.
    void reloadCodeLists();
    // "Удалить" of the abbreviation grid's pop-up menu.
    void deleteClick();
    void buildUntypedGoods();
    // "Добавить": the chosen untyped goods get the type and coefficient given.
    void addTypeClick();
    void reloadUntypedGoods();

    CommandContext m_context;
    Database &m_database;
    AbbreviationsModel *m_abbreviations;
    UktZedCodesModel *m_codeTable;
    QueryTableModel *m_untyped;
    QString m_zn;
    QStringList m_codes;
    QLabel *Label7, *Label8, *Label9, *untypedLabel;
    RecordNavigator *DBNavigator4, *DBNavigator3;
    RecordGridView *DBGrid5, *DBGrid7;
    QTableView *DBGrid4;
    QComboBox *typeBox;
    QLineEdit *coefficientEdit;
    QPushButton *addTypeButton;
    QMenu *PopupMenu5;
};
