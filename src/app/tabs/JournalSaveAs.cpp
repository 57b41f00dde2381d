/*
 * Exports the active register's journal to a workbook or CSV on a worker of its own, behind a
 * single QAction. saveAs asks for the path, opens a progress dialog and starts the worker, which
 * opens its own database connection and records how the export ended in m_outcome.
 * Worker::finished then calls finish, which deletes the dialog and reports m_outcome in one
 * message. A new export starts only after the previous one has finished.
 */
#include "app/tabs/JournalSaveAs.h"

#include "app/main/RegisterSelection.h"
#include "core/UserPrompts.h"
#include "core/Worker.h"
#include "db/Database.h"
#include "db/DatabaseLocation.h"
#include "db/DbError.h"
#include "goods/GoodsFolder.h"
#include "journal/JournalExport.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

JournalSaveAs::JournalSaveAs(QWidget *window, CommandContext context, RegisterSelection &registers, Database &database)
    : QObject(window), m_window(window), m_context(context), m_registers(registers), m_database(database),
      m_action(new QAction(QStringLiteral("Сохранить как…"), this)), m_worker(new Worker(context, this))
{
    m_action->setObjectName(QStringLiteral("JournalSaveAs"));
    connect(m_action, &QAction::triggered, this, &JournalSaveAs::saveAs);
    // Runs after every export, whether it was written, stopped or failed.
    connect(m_worker, &Worker::finished, this, &JournalSaveAs::finish);
}

JournalSaveAs::~JournalSaveAs() = default;

bool JournalSaveAs::isRunning() const
{
    return m_worker->isRunning();
}

void JournalSaveAs::saveAs()
{
    const QString zn = m_registers.activeZn();
    // Ignored while an export runs or when no register is active.
    if (isRunning() || zn.isEmpty())
        return;
    const QString folder = GoodsFolder::baseFolder();
    // The suggested file is "<register>_journal.xlsx" in the goods base folder, with the
    // register's zn made safe for a file name.
    QString path = m_context.prompts.saveFileName(
        QStringLiteral("Сохранить как…"), folder, QStringLiteral("Книга Excel (*.xlsx);;Файлы CSV (*.csv)"),
        QDir(folder).filePath(GoodsFolder::safeFileName(zn) + QStringLiteral("_journal.xlsx")));
    if (path.isEmpty())
        return;
    // A name whose extension names no known format gets ".xlsx", so "report" becomes
    // "report.xlsx".
    if (JournalExport::formatOf(path) == JournalExport::Format::Unknown)
        path += QStringLiteral(".xlsx");

    m_progress =
        new QProgressDialog(QStringLiteral("Выгрузка журнала РРО %1").arg(zn), QStringLiteral("Стоп"), 0, 0, m_window);
    m_progress->setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export still runs after a second.
    m_progress->setMinimumDuration(1000);
    // Without this, reaching the maximum would reset the dialog before the export has ended.
    m_progress->setAutoReset(false);
    connect(m_progress, &QProgressDialog::canceled, m_worker, &Worker::cancel);

    // The worker reads through a connection of its own.
    const DatabaseLocation database = m_database.location();
    m_worker->start([this, database, zn, path](CommandContext &context) {
        QString error;
        bool written = false;
        JournalExport::Progress progress;
        // The export checks the same cancel flag that the dialog's "Стоп" sets through
        // Worker::cancel.
        progress.stop = context.cancel;
        progress.rowsWritten = [this](qint64 done, qint64 total) {
            // The dialog pointer is captured when the call is posted; the counts are clamped to
            // INT_MAX because the dialog takes int.
            m_worker->post([dialog = m_progress, done, total] {
                dialog->setMaximum(int(qMin<qint64>(total, INT_MAX)));
                dialog->setValue(int(qMin<qint64>(done, INT_MAX)));
                dialog->setLabelText(QStringLiteral("Выгрузка журнала: %1 из %2 строк").arg(done).arg(total));
            });
        };
        try {
            Database connection;
            database.open(connection);
            written = JournalExport::write(JournalPeriod(connection, {zn, {}, {}}), path, nullptr, &error, progress);
        } catch (const DbError &failure) {
            error = failure.text();
        }
        m_outcome = {written, context.cancel->isCancelled(), error};
    });
    Q_EMIT runningChanged(true);
}

void JournalSaveAs::finish()
{
    // Taken as a copy of what the worker stored.
    const auto [written, stopped, error] = m_outcome;
    m_progress->deleteLater();
    m_progress = nullptr;
    Q_EMIT runningChanged(false);
    // One message: success, or the stop under the register's title with the export's text, or the
    // error.
    if (written)
        m_context.prompts.message(QStringLiteral("Успешно"), QStringLiteral("Данные записаны"));
    else if (stopped)
        m_context.prompts.message(QStringLiteral("РРО «ОРНЕТА»"), error);
    else
        m_context.prompts.message(QStringLiteral("Ошибка"), error);
}
