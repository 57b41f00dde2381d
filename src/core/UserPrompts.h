#pragma once

#include <QString>
#include <QStringList>

// Every message box and file dialog of the program goes through this interface:
// the window shows real dialogs, tests and the command line record what was asked.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message box with one OK button.
    virtual void message(const QString &caption, const QString &text) = 0;
    // A yes/no question; true when the user answers yes.
    virtual bool confirm(const QString &caption, const QString &text) = 0;
    // A question with the answers given as buttons, in this order; returns the
    // index of the one chosen. The last answer is the one that changes nothing
    // ("Отмена"): closing the box or Escape gives it.
    virtual int choose(const QString &caption, const QString &text, const QStringList &answers) = 0;
    // File dialogs; an empty result means the user cancelled. `filter` uses Qt's
    // syntax ("CSV (*.csv);;All (*.*)"), `fileName` is proposed in the name field.
    virtual QString openFileName(const QString &caption, const QString &folder, const QString &filter,
                                 const QString &fileName = {}) = 0;
    virtual QString saveFileName(const QString &caption, const QString &folder, const QString &filter,
                                 const QString &fileName = {}) = 0;
};
