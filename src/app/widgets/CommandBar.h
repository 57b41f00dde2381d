#pragma once

#include <QWidget>

class ActivityIndicator;
class QLabel;
class QPushButton;
class Worker;

// What the window shows while a command works off its thread: the turning
// wheel, what the command is doing ("записано 10 из 40") and "Стоп", which
// ends the command within a second. Hidden while no command runs.
class CommandBar : public QWidget
{
    Q_OBJECT
public:
    explicit CommandBar(QWidget *parent = nullptr);

    // Shows the work of `worker` as it starts, goes on and ends.
    void watch(Worker *worker);

private:
    ActivityIndicator *m_indicator;
    QLabel *m_progress;
    QPushButton *m_stop;
};
