#pragma once

#include "core/Session.h"
#include "journal/JournalJob.h"

#include <QWidget>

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

Q_SIGNALS:
    // A download of one register starts or ends; the register must not change meanwhile.
    void downloadRunningChanged(bool running);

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
