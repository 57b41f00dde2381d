/*
 * Reads a help file, takes its HTML through MhtDocument, and shows it in a window owned by the
 * caller's widget, with one HelpWindow per owner. Each failure (missing file, failed open, too
 * large, no page) is reported through UserPrompts and nothing is shown.
 */
#include "app/widgets/HelpWindow.h"

#include "core/MhtDocument.h"
#include "core/UserPrompts.h"

#include <QDir>
#include <QFile>
#include <QScreen>

namespace
{
// Help pages are small; a larger file is not one of ours.
constexpr qint64 MaxHelpFileSize = 16 * 1024 * 1024;
} // namespace

HelpWindow::HelpWindow(QWidget *owner) : QTextBrowser(owner)
{
    // The window flag makes it a top-level window even though it is a child of the owner, so it is
    // destroyed with the owner.
    setWindowFlag(Qt::Window);
    setObjectName(QStringLiteral("HelpWindow"));
    setOpenExternalLinks(true);
    resize(760, 600);
}

void HelpWindow::showFile(QWidget *owner, UserPrompts &prompts, const QString &file, const QString &title)
{
    const QString shown = QDir::toNativeSeparators(file);
    QFile in(file);
    if (!in.exists()) {
        prompts.message(QStringLiteral("Ошибка"), QStringLiteral("Файл справки не найден:\n%1").arg(shown));
        return;
    }
    // The size is checked after opening, so isOpen() tells which of the two failures the message
    // names.
    if (!in.open(QIODevice::ReadOnly) || in.size() > MaxHelpFileSize) {
        prompts.message(QStringLiteral("Ошибка"),
                        QStringLiteral("Файл справки не прочитан:\n%1\n%2")
                            .arg(shown, in.isOpen() ? QStringLiteral("файл слишком велик") : in.errorString()));
        return;
    }
    const QString html = MhtDocument::html(in.readAll());
    if (html.isEmpty()) {
        prompts.message(QStringLiteral("Ошибка"),
                        QStringLiteral("В файле справки нет страницы для показа:\n%1").arg(shown));
        return;
    }
    // Only direct children are searched, so each owner has at most one help window; a later call
    // replaces its title and contents.
    auto *window = owner->findChild<HelpWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!window)
        window = new HelpWindow(owner);
    window->setWindowTitle(title);
    window->setHtml(html);
    window->show();
    window->raise();
    window->activateWindow();
}
