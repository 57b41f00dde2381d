/*
 * Runs the journal download of a list of registers on a Worker and shows one table row per
 * register, whose status text the download's callbacks replace as it goes. The table row, the
 * index into `targets` and the index into the results all stand for the same register. `m_stop` is
 * the flag shared with the running job; stop(), closeEvent() and the destructor raise it. When the
 * worker reports its end, ended() reads `m_results`, writes the summary, frees "Закрыть" and emits
 * finished().
 */
#include "app/tabs/UpdateAllDialog.h"

#include "core/Worker.h"
#include "journal/JournalUpdateAll.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace
{
// The user's own "Стоп" is no failure.
bool stoppedByTheUser(const JournalUpdate::Result &result)
{
    // A stopped result is recognised by its outcome alone. ended() therefore leaves it out of the
    // failures even when its `failed` flag is set.
    return result.outcome == JournalUpdate::Stopped;
}
} // namespace

UpdateAllDialog::UpdateAllDialog(CommandContext context, QWidget *parent)
    : QDialog(parent), m_list(new QTableWidget(0, 2, this)), m_summary(new QLabel(this)),
      m_stopButton(new QPushButton(QStringLiteral("Стоп"), this)),
      m_closeButton(new QPushButton(QStringLiteral("Закрыть"), this)), m_worker(new Worker(context, this))
{
    setObjectName(QStringLiteral("UpdateAllDialog"));
    setWindowTitle(QStringLiteral("Обновить все"));
    resize(560, 360);
    m_list->setObjectName(QStringLiteral("UpdateAllList"));
    m_list->setHorizontalHeaderLabels({QStringLiteral("РРО"), QStringLiteral("состояние")});
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_list->setColumnWidth(0, 130);
    m_list->verticalHeader()->hide();
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_summary->setObjectName(QStringLiteral("UpdateAllSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_stopButton->setObjectName(QStringLiteral("UpdateAllStop"));
    m_closeButton->setObjectName(QStringLiteral("UpdateAllClose"));
    // The job writes `m_results` on the worker thread, so the list is read here only after the
    // worker has finished.
    connect(m_worker, &Worker::finished, this, [this] { ended(m_results); });
    connect(m_stopButton, &QPushButton::clicked, this, &UpdateAllDialog::stop);
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_stopButton);
    buttons->addWidget(m_closeButton);
    layout->addLayout(buttons);
}

UpdateAllDialog::~UpdateAllDialog()
{
    // The flag is raised before the worker is deleted, so the run that was handed it is asked to
    // end instead of finishing all its registers.
    m_stop = true;
    delete m_worker; // waits for the downloads' end
}

bool UpdateAllDialog::isRunning() const
{
    return m_worker->isRunning();
}

void UpdateAllDialog::start(const DatabaseLocation &database, const QList<RegisterTarget> &targets, int jobs)
{
    // A second start during a run is ignored, so the table and results of the running job are not
    // reset under it.
    if (isRunning())
        return;
    // Clears the stop of the previous run; otherwise the new run would begin already stopped.
    m_stop = false;
    m_list->setRowCount(int(targets.size()));
    for (int row = 0; row < targets.size(); ++row) {
        m_list->setItem(row, 0, new QTableWidgetItem(targets.at(row).zn));
        m_list->setItem(row, 1, new QTableWidgetItem(QStringLiteral("ожидание")));
    }
    // With three targets, for example, this shows "РРО: 3".
    m_summary->setText(QStringLiteral("РРО: %1").arg(targets.size()));
    m_stopButton->setEnabled(true);
    // "Закрыть" stays off until ended(); a close from the window frame goes through closeEvent().
    m_closeButton->setEnabled(false);

    // Every callback comes from a worker thread and is shown on the window's.
    JournalUpdateAll::Callbacks callbacks;
    // These lambdas touch no widget. They only post the table update with the row and the text
    // copied into the posted call.
    callbacks.started = [this](int row) {
        m_worker->post([this, row] { setStatus(row, QStringLiteral("соединение")); });
    };
    callbacks.progress = [this](int row, qint64 n, qint64 m) {
        m_worker->post([this, row, n, m] { setStatus(row, QStringLiteral("Z-отчёт %1 из %2").arg(n).arg(m)); });
    };
    callbacks.finished = [this](int row, const JournalUpdate::Result &r) {
        // A user stop takes precedence over a failure, and a failure over `busy`, which shows its
        // error without the prefix. Otherwise the counts are shown, e.g. 2, 15 and 40 give
        // "готово: Z-отчётов 2, документов 15, строк 40".
        const QString text = stoppedByTheUser(r) ? QStringLiteral("остановлено")
                             : r.failed              ? QStringLiteral("ошибка: ") + r.error
                             : r.busy                ? r.error
                                      : QStringLiteral("готово: Z-отчётов %1, документов %2, строк %3")
                                            .arg(r.zReports)
                                            .arg(r.documents)
                                            .arg(r.lines);
        m_worker->post([this, row, text] { setStatus(row, text); });
    };
    // The database, targets, jobs and callbacks are captured by value, so the job keeps no
    // reference to the caller's lists.
    m_worker->start([this, database, targets, jobs, callbacks](CommandContext &) {
        m_results = JournalUpdateAll::run(database, targets, jobs, m_stop, callbacks);
    });
}

void UpdateAllDialog::stop()
{
    // Only raises the flag; the buttons and summary are settled by ended() once the worker has
    // finished.
    m_stop = true;
    m_stopButton->setEnabled(false);
}

QString UpdateAllDialog::status(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, 1);
    // A row outside the table gives an empty string.
    return item ? item->text() : QString();
}

void UpdateAllDialog::setStatus(int row, const QString &text)
{
    // An update posted for a row the table no longer has is dropped.
    if (QTableWidgetItem *item = m_list->item(row, 1))
        item->setText(text);
}

void UpdateAllDialog::ended(const QList<JournalUpdate::Result> &results)
{
    m_stopButton->setEnabled(false);
    m_closeButton->setEnabled(true);
    QStringList failedNames, failures;
    bool stopped = false;
    // `stopped` becomes true if any register stopped. A register that both stopped and failed is
    // not counted as a failure.
    for (int row = 0; row < results.size(); ++row) {
        stopped = stopped || stoppedByTheUser(results.at(row));
        if (!results.at(row).failed || stoppedByTheUser(results.at(row)))
            continue;
        // The name comes from the table's first column, which relies on the results keeping the
        // order of the targets given to start().
        const QString zn = m_list->item(row, 0)->text();
        failedNames << zn;
        failures << zn + QStringLiteral(": ") + results.at(row).error;
    }
    QStringList summary;
    if (stopped)
        summary << QStringLiteral("остановлено");
    // For example, AB1 and AB2 failing out of 5 gives "Не выполнено на 2 РРО из 5: AB1, AB2".
    if (!failedNames.isEmpty())
        summary << QStringLiteral("Не выполнено на %1 РРО из %2: %3")
                       .arg(failedNames.size())
                       .arg(results.size())
                       .arg(failedNames.join(QStringLiteral(", ")));
    // "завершено" appears only when nothing stopped and nothing failed; otherwise the stop line
    // and the failure line are joined with a newline.
    m_summary->setText(summary.isEmpty() ? QStringLiteral("завершено") : summary.join(QLatin1Char('\n')));
    Q_EMIT finished(int(failedNames.size()), int(results.size()), failures.join(QLatin1Char('\n')), stopped);
}

// Closing the list while downloads run stops them; the list goes once they have ended.
void UpdateAllDialog::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the dialog open while the stopped run winds down.
    if (isRunning()) {
        stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
