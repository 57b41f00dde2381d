#pragma once

#include "core/CommandContext.h"

#include <QStringList>
#include <QWidget>

class AbbreviationsModel;
class Database;
class QLabel;
class QMenu;
class RecordGridView;
class RecordNavigator;
class UktZedCodesModel;

// The tab "Код УКТ ВЭД": the abbreviation table tb_k (goods-name fragment ->
// UKT ZED code) and the table of codes offered for choice, tb_kf, each with its
// grid and navigator. It owns its controls and models; the code list it offers
// (read at start and on the code table's refresh) goes to whoever else offers
// the codes through uktZedCodesChanged.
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

    CommandContext m_context;
    Database &m_database;
    AbbreviationsModel *m_abbreviations;
    UktZedCodesModel *m_codeTable;
    QStringList m_codes;
    QLabel *Label7, *Label8, *Label9;
    RecordNavigator *DBNavigator4, *DBNavigator3;
    RecordGridView *DBGrid5, *DBGrid7;
    QMenu *PopupMenu5;
};
