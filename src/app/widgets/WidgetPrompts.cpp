#include "app/widgets/WidgetPrompts.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

// A dialog belongs to the window the user is working in (the report window for
// its saves and messages), so that it does not bring the main window over that one.
QWidget *WidgetPrompts::dialogOwner() const
{
    QWidget *active = QApplication::activeWindow();
    return active ? active : m_parent;
}

void WidgetPrompts::message(const QString &caption, const QString &text)
{
    // Failures are captioned "Ошибка" (and "Тевалор" for the database at start).
    const bool failure = caption == QStringLiteral("Ошибка") || caption == QStringLiteral("Тевалор");
    QMessageBox box(failure ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok,
                    dialogOwner());
    box.exec();
}

bool WidgetPrompts::confirm(const QString &caption, const QString &text)
{
    // What the question puts at risk is lost only by a deliberate "Да".
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, dialogOwner());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

int WidgetPrompts::choose(const QString &caption, const QString &text, const QStringList &answers)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, dialogOwner());
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const QMessageBox::ButtonRole role = i == 0                    ? QMessageBox::AcceptRole
                                             : i == answers.size() - 1 ? QMessageBox::RejectRole
                                                                       : QMessageBox::DestructiveRole;
        buttons.append(box.addButton(answers[i], role));
    }
    if (buttons.isEmpty())
        return -1;
    // Enter gives the first answer; Escape and the box's own close the last,
    // the one that changes nothing.
    box.setDefaultButton(static_cast<QPushButton *>(buttons.constFirst()));
    box.setEscapeButton(buttons.constLast());
    box.exec();
    const int chosen = int(buttons.indexOf(box.clickedButton()));
    return chosen >= 0 ? chosen : int(answers.size()) - 1;
}

QString WidgetPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter,
                                    const QString &fileName)
{
    return QFileDialog::getOpenFileName(dialogOwner(), caption, QDir(folder).filePath(fileName), filter);
}

QString WidgetPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter,
                                    const QString &fileName)
{
    return QFileDialog::getSaveFileName(dialogOwner(), caption, QDir(folder).filePath(fileName), filter);
}
