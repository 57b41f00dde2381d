#pragma once

#include "core/CommandContext.h"
#include "db/RowQuery.h"
#include "journal/JournalJob.h"

#include <QDateTime>

#include <QWidget>
#include <optional>

class Database;
class DocumentLinesModel;
class DocumentsModel;
class JournalSaveAs;
class QueryTableModel;
class RegisterSelection;
class ZReportsModel;
class UpdateAllDialog;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSplitter;
class QTableView;
class QTextEdit;

// The tab "Чтение КЛЭФ": the Z reports of the active register, the documents of
// the current Z report and the goods lines of the current document (each grid's
// current row chooses the next grid's rows), the download job's controls and
// the deletions. It owns its controls and models; the window hears from it
// through its signals and tells it of another register through
// restartFromFirstZReport().
class JournalTab : public QWidget {
    Q_OBJECT
public:
    JournalTab(CommandContext context, Database &database, RegisterSelection &registers, QWidget *parent = nullptr);

    // Another register was chosen: its journal is read from its first Z report on.
    void restartFromFirstZReport();

    // The register whose journal the tab shows.
    QString registerZn() const;
    // What the document grid shows: the documents of the current Z report, or
    // those of the period the receipts report chose.
    RowQuery shownDocuments() const;
    // The receipts report: the document grid shows the register's documents of
    // the period until the report window closes.
    void showDocumentsOfPeriod(const QDateTime &from, const QDateTime &to);
    // The sales reports: the goods-line grid lists every line of every register
    // until a journal command shows a document's lines again.
    void showLinesOfAllRegisters();

public Q_SLOTS:
    // The document grid shows the documents of the current Z report again.
    void showDocumentsOfZReport();
    // The active register's journal read again from its first Z report; and
    // no rows (a closed database).
    void reload();
    void clear();

Q_SIGNALS:
    // A download of one register starts or ends; the register must not change meanwhile.
    void downloadRunningChanged(bool running);
    // Every stored row of the register's journal was deleted.
    void journalDeleted();
    // The download's register check begins, and has read the register's state.
    void registerChecking();
    void registerStateRead(const RegisterState &state);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildGrids();
    void buildBottomPanel(QWidget *panel);
    void updateClick();
    void stopClick();
    void updateAllClick();
    void deleteJournalClick();
    void deleteDocumentClick();
    // Ctrl+Delete in a grid: the current row alone, after the grid's question.
    void deleteCurrentRow(QTableView *grid);
    // Commands that change the journal wait while the job or a save runs.
    void enableCommands();
    void updateAllFinished(int failed, int total, const QString &failures, bool stopped);

    // The grids read again from the Z reports down. Each keeps its current row
    // on the same stored row where it can (`keep`), else takes the first.
    enum Keep { FirstRows, SameRows };
    void showZReports(Keep keep);
    void showDocuments(Keep keep);
    void showLines(Keep keep);
    // The current row of a grid (-1 when it has none), and making a row current.
    static int currentRow(const QTableView *grid);
    void makeCurrent(QTableView *grid, int row);

    CommandContext m_context;
    Database &m_database;
    RegisterSelection &m_registers;
    JournalJob *job;
    ZReportsModel *m_zReports;
    DocumentsModel *m_documents;
    DocumentLinesModel *m_lines;
    // While the tab moves a grid itself, the grid's move does not re-read the next one.
    bool m_moving = false;
    // The period of the receipts report while the document grid shows it.
    std::optional<std::pair<QDateTime, QDateTime>> m_period;
    // The sales reports' "every line of every register" in the goods-line grid.
    bool m_allLines = false;
    QTableView *DBGrid1, *dbgrd1, *dbgrd2;
    QSplitter *Splitter1, *Splitter2;
    QLabel *Label10;
    QLineEdit *Edit1;
    QPushButton *Button1, *Button2, *Button8, *btn1;
    // The download's progress: "Z-отчёт n из M" and the documents stored; shown while it runs.
    QProgressBar *JournalProgress;
    QTextEdit *Memo1;
    QMenu *PopupMenu4;
    QAction *N30;
    // "Сохранить как…" in the context menu of each grid.
    JournalSaveAs *saveAs;
    // "Обновить все" beside "Обновить": every register's journal, with a list of their states.
    QPushButton *UpdateAll;
    UpdateAllDialog *updateAll;
};
