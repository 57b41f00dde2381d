#pragma once

#include "core/Session.h"

#include <QWidget>

class DataGrid;
class DataNavigator;
class QLabel;
class QMenu;
class TForm2;

// The tab "Код УКТ ВЭД": the abbreviation table tb_k (goods-name fragment ->
// UKT ZED code) and the table of codes offered for choice, tb_kf, each with its
// grid and navigator. It owns its controls.
class CodesTab : public QWidget
{
    Q_OBJECT
public:
    CodesTab(CommandContext context, TForm2 &form2, QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAbbreviationGrid();
    void buildCodeGrid();
    // "Удалить" of the abbreviation grid's pop-up menu.
    void deleteClick();

    CommandContext m_context;
    TForm2 &m_form2;
    QLabel *Label7, *Label8, *Label9;
    DataNavigator *DBNavigator4, *DBNavigator3;
    DataGrid *DBGrid5, *DBGrid7;
    QMenu *PopupMenu5;
};
