/*
 * A bar that is hidden at start and shows the work of watched Workers. runningChanged turns the
 * wheel, the "Стоп" button and the bar's visibility on and off together. progressChanged text goes
 * straight to the label.
 */
#include "app/widgets/CommandBar.h"

#include "app/widgets/ActivityIndicator.h"
#include "core/Worker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

CommandBar::CommandBar(QWidget *parent)
    : QWidget(parent), m_indicator(new ActivityIndicator(this)), m_progress(new QLabel(this)),
      m_stop(new QPushButton(QStringLiteral("Стоп"), this))
{
    setObjectName(QStringLiteral("CommandBar"));
    m_indicator->setObjectName(QStringLiteral("commandIndicator"));
    m_indicator->setFixedSize(20, 20);
    m_progress->setObjectName(QStringLiteral("commandProgress"));
    m_stop->setObjectName(QStringLiteral("commandStop"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->addWidget(m_indicator);
    row->addWidget(m_progress);
    row->addWidget(m_stop);
    hide();
}

void CommandBar::watch(Worker *worker)
{
    // Each watch() adds its own connections. Every watched worker drives the same bar, and one
    // "Стоп" click cancels each watched worker.
    connect(worker, &Worker::runningChanged, this, [this](bool running) {
        m_indicator->setAnimate(running);
        m_stop->setEnabled(running);
        setVisible(running);
    });
    connect(worker, &Worker::progressChanged, m_progress, &QLabel::setText);
    connect(m_stop, &QPushButton::clicked, worker, [this, worker] {
        // Disabled at once so repeated clicks do not cancel again; the next runningChanged turns
        // it back on.
        m_stop->setEnabled(false);
        worker->cancel();
    });
}
