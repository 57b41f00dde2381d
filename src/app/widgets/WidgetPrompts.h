/*
 * Declares the UserPrompts that shows real Qt message boxes and file dialogs; m_parent owns those
 * dialogs only when no application window is active, and setParent can change it after
 * construction.
 */
#pragma once

#include "core/UserPrompts.h"

class QWidget;

// UserPrompts with real message boxes and file dialogs.
class WidgetPrompts : public UserPrompts {
public:
    explicit WidgetPrompts(QWidget *parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget *parent) { m_parent = parent; }

    void message(const QString &caption, const QString &text) override;
    bool confirm(const QString &caption, const QString &text) override;
    int choose(const QString &caption, const QString &text, const QStringList &answers) override;
    QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName = {}) override;
    QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
                         const QString &fileName = {}) override;

private:
    QWidget *dialogOwner() const;

    // Not deleted by this class, and may be null.
    QWidget *m_parent;
};
