/*
 * Gives Qt's own widgets Chinese texts by loading the qtbase translation when the locale asks for
 * it.
 */
#include "app/window/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator *InstallQtTranslations(const QLocale &locale)
{
    if (locale.language() != QLocale::Chinese)
        return nullptr;
    auto *translator = new QTranslator(QCoreApplication::instance());
    // "qtbase" holds the texts of the widgets and standard dialogs.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // The application already owns the translator as its child, but an unloaded one would stay
        // until exit.
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
