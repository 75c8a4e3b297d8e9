// The translations compiled into VarnoPad (German and English), one chosen
// by the system's locale, with Qt's own for the standard buttons and dialogs.
#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;
class QTranslator;

namespace gui {

// The language whose translation suits locale: "de" for German, otherwise
// "en" (the source texts mix both languages, so every other locale reads
// the English one).
QString translationLanguage(const QLocale& locale);

// Installs the translation for locale into app, Qt's own texts included;
// the translator is a child of the application. Null when VarnoPad's file
// could not be loaded (logged); without Qt's file the standard buttons stay
// English (logged).
QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace gui
