#pragma once

#include "reports/Report.h"
#include "reports/ReportExport.h"
#include "reports/ReportJob.h"

#include <QWidget>
#include <functional>

class ActivityIndicator;
class QLabel;
class QPrinter;
class QPushButton;
class ReportPreview;
class UserPrompts;

// The report window "Отчёт": the program's one report, its preview, printing
// and saving. Closing only hides it.
class ReportWindow : public QWidget {
    Q_OBJECT
public:
    explicit ReportWindow(UserPrompts &prompts, QWidget *parent = nullptr);
    ~ReportWindow() override;

    Report report;

    QPushButton *designerButton, *Button1, *Button2, *Button3, *Button4;
    QLabel *Label1;
    QLabel *hints; // what the template holds that was not printed
    ActivityIndicator *indicator;
    ReportPreview *preview;

    // Snapshots of the data the template reads, taken when it prepares.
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

    void printClick(); // print
    void savePdfClick(); // PDF
    void saveRtfClick(); // RTF
    void designerClick(); // the designer, modal
    void saveXlsClick(); // XLS

Q_SIGNALS:
    // The window closed (the receipts data set returns to its Z report).
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    // Esc closes the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // After a failed preparation no older pages remain to be shown, printed or saved.
    void dropPages();
    // Prepares again, asks where to save in that format, writes, and closes the window.
    void saveAs(ReportExport::Format format);
    void reportFailure();
    void print(QPrinter &printer);

    UserPrompts &m_prompts;
};
