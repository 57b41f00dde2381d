#pragma once

#include "core/ActivityLog.h"
#include "reports/Report.h"
#include "reports/ReportExport.h"
#include "reports/ReportJob.h"

#include <QWidget>
#include <functional>
#include <memory>

class ActivityIndicator;
class QLabel;
class QPrinter;
class QPushButton;
class ReportPreview;
class UserPrompts;
class Worker;

// The report window "Отчёт": the program's one report, its preview, printing
// and saving. Closing only hides it.
class ReportWindow : public QWidget
{
    Q_OBJECT
public:
    // The save dialogs (of reports and of templates) open in `saveFolder`.
    explicit ReportWindow(UserPrompts &prompts, const QString &saveFolder = QString(), QWidget *parent = nullptr);
    ~ReportWindow() override;

    Report report;

    QPushButton *designerButton, *Button1, *Button2, *Button3, *Button4;
    QPushButton *stopButton; // "Стоп", shown while a background preparation runs
    QLabel *Label1;
    QLabel *hints; // what the template holds that was not printed
    ActivityIndicator *indicator;
    ReportPreview *preview;

    // The rows the template reads, read when it prepares.
    std::function<ReportBindings(const ReportTemplate &)> bindings;
    // The print dialog; tests answer it.
    std::function<bool(QPrinter &)> askPrinter;

    // Operations of the report commands.
    void loadTemplate(const QString &path);
    // Prepares from scratch and shows; false (with the engine's message) on failure.
    bool prepareAndShow();
    void showPrepared();
    // Pages of a background job; shown when it succeeded.
    void takeJobResult(ReportJob::Result &result);
    void setIndicator(bool turning);
    // While a background preparation runs the buttons wait.
    void setPreparing(bool preparing);
    // A save writes its file in the background ("Сохранение: страница n из M", "Стоп").
    bool isSaving() const;
    // How far a background preparation has come: "строка n из M".
    void showProgress(int row, int rows);

    // The buttons: print the pages shown (the window closes once they are
    // printed), save them as PDF, RTF or XLS (the window stays open for another
    // format); open the designer, modal.
    void printClick();
    void savePdfClick();
    void saveRtfClick();
    void designerClick();
    void saveXlsClick();

Q_SIGNALS:
    // The window closed (the journal's document grid returns to its Z report).
    void closed();
    // "Стоп": the background preparation should end.
    void stopRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // After a failed preparation no older pages remain to be shown, printed or saved.
    void dropPages();
    // The pages shown are what is printed and saved; a report not shown yet
    // (a template just loaded, a failed preparation) is prepared first.
    bool pagesToHandOut();
    // Asks where to save the pages shown in that format and writes them in the background.
    void saveAs(ReportExport::Format format);
    // The buttons wait while a preparation or a save runs; "Стоп" shows then.
    void updateButtons();
    // What the template holds that was not printed, under the buttons.
    void showNotes();
    void reportFailure();
    void print(QPrinter &printer);

    UserPrompts &m_prompts;
    const QString m_saveFolder;
    // The preview shows the pages of the template held now.
    bool m_pagesShown = false;
    bool m_preparing = false;
    ActivityLog m_saveLog;
    // Destroyed first: it stops a save and waits for it while the window is whole.
    std::unique_ptr<Worker> m_save;
};
