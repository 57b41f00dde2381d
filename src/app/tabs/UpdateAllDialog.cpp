#include "app/tabs/UpdateAllDialog.h"

#include "core/Worker.h"
#include "journal/JournalUpdateAll.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

UpdateAllDialog::UpdateAllDialog(CommandContext context, QWidget *parent)
    : QDialog(parent), m_list(new QTableWidget(0, 2, this)), m_summary(new QLabel(this)),
      m_stopButton(new QPushButton(QStringLiteral("Стоп"), this)), m_worker(new Worker(context, this))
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
    m_stopButton->setObjectName(QStringLiteral("UpdateAllStop"));
    connect(m_worker, &Worker::finished, this, [this] { ended(m_results); });
    connect(m_stopButton, &QPushButton::clicked, this, &UpdateAllDialog::stop);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_summary);
    layout->addWidget(m_stopButton, 0, Qt::AlignRight);
}

UpdateAllDialog::~UpdateAllDialog()
{
    m_stop = true;
    delete m_worker; // waits for the downloads' end
}

bool UpdateAllDialog::isRunning() const
{
    return m_worker->isRunning();
}

void UpdateAllDialog::start(const QString &databasePath, const QList<RegisterTarget> &targets, int jobs)
{
    if (isRunning())
        return;
    m_stop = false;
    m_list->setRowCount(int(targets.size()));
    for (int row = 0; row < targets.size(); ++row) {
        m_list->setItem(row, 0, new QTableWidgetItem(targets.at(row).zn));
        m_list->setItem(row, 1, new QTableWidgetItem(QStringLiteral("ожидание")));
    }
    m_summary->setText(QStringLiteral("РРО: %1").arg(targets.size()));
    m_stopButton->setEnabled(true);

    // Every callback comes from a worker thread and is shown on the window's.
    JournalUpdateAll::Callbacks callbacks;
    callbacks.started = [this](int row) {
        m_worker->post([this, row] { setStatus(row, QStringLiteral("соединение")); });
    };
    callbacks.progress = [this](int row, qint64 n, qint64 m) {
        m_worker->post([this, row, n, m] { setStatus(row, QStringLiteral("Z-отчёт %1 из %2").arg(n).arg(m)); });
    };
    callbacks.finished = [this](int row, const JournalUpdate::Result &r) {
        const QString text = r.failed ? QStringLiteral("ошибка: ") + r.error
                             : r.busy ? r.error
                                      : QStringLiteral("готово: Z-отчётов %1, документов %2, строк %3")
                                            .arg(r.zReports)
                                            .arg(r.documents)
                                            .arg(r.lines);
        m_worker->post([this, row, text] { setStatus(row, text); });
    };
    m_worker->start([this, databasePath, targets, jobs, callbacks](CommandContext &) {
        m_results = JournalUpdateAll::run(databasePath, targets, jobs, m_stop, callbacks);
    });
}

void UpdateAllDialog::stop()
{
    m_stop = true;
    m_stopButton->setEnabled(false);
}

QString UpdateAllDialog::status(int row) const
{
    const QTableWidgetItem *item = m_list->item(row, 1);
    return item ? item->text() : QString();
}

void UpdateAllDialog::setStatus(int row, const QString &text)
{
    if (QTableWidgetItem *item = m_list->item(row, 1))
        item->setText(text);
}

void UpdateAllDialog::ended(const QList<JournalUpdate::Result> &results)
{
    m_stopButton->setEnabled(false);
    int failed = 0;
    QString firstError;
    for (int row = 0; row < results.size(); ++row) {
        if (!results.at(row).failed)
            continue;
        if (failed++ == 0)
            firstError = m_list->item(row, 0)->text() + QStringLiteral(": ") + results.at(row).error;
    }
    m_summary->setText(failed ? QStringLiteral("Не выполнено на %1 РРО из %2").arg(failed).arg(results.size())
                              : QStringLiteral("завершено"));
    Q_EMIT finished(failed, int(results.size()), firstError);
}

// Closing the list while downloads run stops them; the list goes once they have ended.
void UpdateAllDialog::closeEvent(QCloseEvent *event)
{
    if (isRunning()) {
        stop();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
