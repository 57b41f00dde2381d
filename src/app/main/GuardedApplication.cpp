/*
 * Wraps every event delivery so that an AppError or std::exception thrown by a handler becomes a
 * message box instead of ending the program.
 */
#include "app/main/GuardedApplication.h"

#include "core/AppError.h"
#include "core/FailureText.h"
#include "core/UserPrompts.h"

#include <QMessageBox>

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    QString text;
    // Only AppError and exceptions derived from std::exception are caught here.
    try {
        return QApplication::notify(receiver, event);
    } catch (const AppError &error) {
        text = error.text();
    } catch (const std::exception &error) {
        text = failureText(error);
    }
    const QString caption = QStringLiteral("Ошибка");
    if (m_prompts)
        m_prompts->message(caption, text);
    else
        QMessageBox::critical(nullptr, caption, text);
    // Reaching this line means the handler failed, so the event is reported as not handled.
    return false;
}
