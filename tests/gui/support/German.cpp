/*
 * Installs the German translator on the running application at construction, and removes and
 * deletes it at destruction if there is one.
 */
#include "German.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

#include "gui/startup/Translations.h"

namespace guitest {

German::German() : translator_(gui::installTranslation(*QCoreApplication::instance(), QLocale(QLocale::German))) {}

German::~German() {
    if (!translator_) return;
    QCoreApplication::removeTranslator(translator_);
    delete translator_;
}

}  // namespace guitest
