/*
 * Implements the prompts as modal Qt dialogs parented to m_parent; each call blocks until the user
 * answers.
 */
#include "app/WidgetPrompts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

void WidgetPrompts::message(const QString &caption, const QString &text)
{
    QMessageBox::information(m_parent, caption, text, QMessageBox::Ok);
}

bool WidgetPrompts::confirm(const QString &caption, const QString &text)
{
    // Only the Yes button counts as agreement; No or closing the box gives false.
    return QMessageBox::question(m_parent, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString WidgetPrompts::openFileName(const QString &caption, const QString &folder, const QString &filter,
                                    const QString &fileName)
{
    // The dialog opens at fileName inside folder; a cancelled dialog returns an empty string.
    return QFileDialog::getOpenFileName(m_parent, caption, QDir(folder).filePath(fileName), filter);
}

QString WidgetPrompts::saveFileName(const QString &caption, const QString &folder, const QString &filter,
                                    const QString &fileName)
{
    return QFileDialog::getSaveFileName(m_parent, caption, QDir(folder).filePath(fileName), filter);
}
