#pragma once
// Qt's own texts (OK, Cancel, Copy, Select All …) in the user's language: Qt's Chinese translations
// are loaded for a Chinese locale; the program's own texts are Chinese already.
#include <QLocale>

class QTranslator;

// Installs the translator on the application; returns it (owned by the application), or nullptr
// when the locale is not Chinese or no translation file is found.
QTranslator *InstallQtTranslations(const QLocale &locale = QLocale());
