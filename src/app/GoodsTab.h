#pragma once

#include "register/RegisterTarget.h"

#include <QWidget>

class DataSet;
class DBMemo;
class GoodsGrid;
class GoodsGridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TForm1;

// The goods tab "Кодировка РРО": the goods grid StringGrid1 with its editing
// rules and clipboard commands, the tool strip of the register commands, and
// the register's header text at the right edge.
class GoodsTab : public QWidget {
    Q_OBJECT
public:
    GoodsTab(TForm1 &form, QWidget *parent);
    ~GoodsTab() override;

    // Where "УКТ ЗЕТ" reads its records: qry_f, once the data module is bound.
    DataSet *uktZedTable = nullptr;

    GoodsGrid *grid;
    GoodsGridView *StringGrid1;
    QPushButton *Button7, *Button9, *readButton, *writeButton, *Button3;
    QLabel *Label2, *Label11, *Label12;
    QLineEdit *EditPLU;
    QComboBox *ComboBox1;
    DBMemo *DBMemo2;
    QMenu *PopupMenu1;

    // The UKT ZED editor's list: an empty entry, then the codes.
    void setUktZedCodes(const QStringList &codes);

    // Tool strip and menu commands.
    void Button7Click();
    void Button9Click();
    void readGoodsClick();
    void writeGoodsClick();
    void Button3Click();
    void C1Click();
    void C2Click();
    void X2Click();
    void X3Click();
    void CopyByf();
    void PasteCells();
    void pasteByf();
    void ClearCells();

    // Grid events.
    void pnl2Click();
    void StringGrid1SelectCell(int column, int row);
    void StringGrid1KeyDown(int key);
    void ComboBox1Enter();
    void ComboBox1Select();
    void ComboBox1Exit();

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    RegisterTarget target() const;
    void buildToolStrip(QWidget *strip);
    // The counter shows how many goods the grid holds (after a file load).
    void showGoodsCount();
    // The UKT ZED cell being left takes the editor's text when it is an entry
    // of the list; a typed code that is not listed is not taken.
    void takeListedCode();

    TForm1 &m_form;
};
