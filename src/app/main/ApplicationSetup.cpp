#include "app/main/ApplicationSetup.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

// The translator is owned by app; when loading fails it is deleted at once and never installed,
// and false is returned.
bool setUpApplication(QCoreApplication &app)
{
    QCoreApplication::setApplicationName(QStringLiteral("orneta"));
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    auto *translator = new QTranslator(&app);
    // Qt's own qtbase translation for the Russian locale is looked up in Qt's translations folder.
    if (!translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}
