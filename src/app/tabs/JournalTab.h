#pragma once

#include "core/Session.h"
#include "db/RowQuery.h"
#include "journal/JournalJob.h"

#include <QDateTime>

#include <QWidget>
#include <optional>

class DataSet;
class JournalSaveAs;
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
class TForm2;

// The tab "Чтение КЛЭФ": the Z reports, the documents of the current Z report
// and the goods lines of the current document, the download job's controls and
// the deletions. It owns its controls; the window hears from it through its
// signal and tells it of another register through restartFromFirstZReport().
class JournalTab : public QWidget {
    Q_OBJECT
public:
    JournalTab(CommandContext context, TForm2 &data, QWidget *parent = nullptr);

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

Q_SIGNALS:
    // A download of one register starts or ends; the register must not change meanwhile.
    void downloadRunningChanged(bool running);
    // Every stored row of the register's journal was deleted.
    void journalDeleted();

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
    void deleteCurrentRow(DataSet &dataSet);
    // Commands that change the journal wait while the job or a save runs.
    void enableCommands();
    void updateAllFinished(int failed, int total, const QString &firstError);

    CommandContext m_context;
    TForm2 &m_data;
    // The period of the receipts report while the document grid shows it.
    std::optional<std::pair<QDateTime, QDateTime>> m_period;
    JournalJob *job;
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
