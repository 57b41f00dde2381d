#pragma once

#include "core/CommandContext.h"
#include "goods/GoodsProgress.h"
#include "register/RegisterCheck.h"
#include "register/RegisterPanel.h"
#include "register/RegisterTarget.h"

#include <QWidget>
#include <functional>

class Database;
class RecordMemo;
class RegisterListModel;
class GoodsComparisonView;
class GoodsGrid;
class GoodsGridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class Worker;

// The goods tab "Кодировка РРО": the goods grid StringGrid1 with its editing
// rules and clipboard commands, the tool strip of the register commands, and
// the register's header text at the right edge. The register commands and the
// workbook's reading run on the window's command worker; the grid takes no
// edits meanwhile. A comparison with the register shows its differences under
// the grid.
class GoodsTab : public QWidget {
    Q_OBJECT
public:
    // `activeRegister` gives the register the commands talk to (or throws when
    // there is none); `commands` runs them off the window's thread.
    GoodsTab(CommandContext context, std::function<RegisterTarget()> activeRegister, Worker &commands,
             QWidget *parent = nullptr);
    ~GoodsTab() override;

    // Once the database is open: where "УКТ ЗЕТ" reads the abbreviation table,
    // and the register list whose current (active) row's header the box at the
    // right shows.
    void showData(Database &database, RegisterListModel &registers);
    // The UKT ZED editor's list: an empty entry, then the codes.
    void setUktZedCodes(const QStringList &codes);
    // Whether a command of the tab works on the grid (read, write, workbook
    // opening): the grid and the commands that change it wait.
    bool isGridBusy() const { return m_gridBusy; }
    // Whether the grid holds goods changed since it last matched a goods file,
    // a read or a complete write: what a read, a file or closing would lose.
    bool hasUnsavedEdits() const;
    // "Записать Коды"; `ended` gets whether every goods went to the register
    // (the grid then counts as saved). False when the write could not start.
    bool writeGoods(std::function<void(bool complete)> ended = {});

public Q_SLOTS:
    // The entries of the window's file and edit menus.
    void openCsv();
    void saveCsv();
    void openWorkbook();
    void saveWorkbook();
    void copyCells();
    void pasteRows();
    void clearAll();
    // Ends grid editing: a click on the tab's background, or the register check.
    void endEditing();
    // The top panel's texts: goods files are named after them.
    void setRegisterPanel(const RegisterPanel &panel) { m_panel = panel; }
    // A register command of the window runs: the tab's own wait.
    void setCommandRunning(bool running);
    // Without the database the goods write (whose history it keeps), its
    // history and the UKT ZED fill (from the reference table) are disabled.
    void setDatabaseAvailable(bool available);

Q_SIGNALS:
    // The write's register check begins, and has read the register's state.
    void registerChecking();
    void registerStateRead(const RegisterState &state);
    void gridBusyChanged(bool busy);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void buildToolStrip(QWidget *strip);

    // Tool strip commands.
    void sortByCode();
    void fillUktZed();
    void readGoodsClick();
    bool writeGoodsClick(bool changedOnly, std::function<void(bool complete)> ended = {});
    // Whether the user lets `replacement` take the place of unsaved edits
    // (asked only when there are some).
    bool mayReplaceEdits(const QString &replacement);
    void compareClick();
    void writeHistoryClick();
    void pointAtCell(int column, int row);
    void clearRegisterGoods();
    void pasteCells();
    // A command on the grid starts on the worker; `done` runs once it has ended.
    bool startGridCommand(std::function<void(CommandContext &)> work, std::function<void()> done);
    void setGridBusy(bool busy);
    // The goods progress whose calls reach the tab's controls on its thread.
    GoodsProgress progressOnThisThread();
    // The counter shows how many goods the grid holds (after a file load).
    void showGoodsCount();

    // Grid events.
    void cellSelected(int column, int row);
    void clipboardKey(int key);
    void uktZedEditorEntered();
    void uktZedChosen();
    void uktZedEditorLeft();
    // The UKT ZED cell being left takes the editor's text when it is an entry
    // of the list; a typed code that is not listed is not taken.
    void takeListedCode();

    CommandContext m_context;
    std::function<RegisterTarget()> m_activeRegister;
    Worker &m_commands;
    Database *m_database = nullptr;
    RegisterPanel m_panel;
    bool m_databaseAvailable = true;
    bool m_commandRunning = false;
    bool m_gridBusy = false;

    GoodsGrid *grid;
    GoodsGridView *StringGrid1;
    QPushButton *Button7, *Button9, *readButton, *writeButton, *Button3;
    QPushButton *compareButton, *writeChangesButton, *historyButton;
    GoodsComparisonView *comparison;
    QLabel *Label2, *Label11, *Label12;
    QLineEdit *EditPLU;
    QComboBox *ComboBox1;
    RecordMemo *DBMemo2;
    QMenu *PopupMenu1;
};
