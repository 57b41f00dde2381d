#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// A part of a window or tab, found by its object name (or, without a name, by
// its type alone); the test stops when it is missing.
template <class Part>
Part *part(const QObject *owner, const char *name = nullptr)
{
    Part *found = name ? owner->findChild<Part *>(QString::fromUtf8(name)) : owner->findChild<Part *>();
    if (!found)
        qFatal("%s has no %s %s", qPrintable(owner->objectName()), Part::staticMetaObject.className(), name ? name : "");
    return found;
}
