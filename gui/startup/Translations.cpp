#include "gui/startup/Translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace gui {

QString translationLanguage(const QLocale& locale) {
    return locale.language() == QLocale::German ? QStringLiteral("de") : QStringLiteral("en");
}

QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale) {
    const QString language = translationLanguage(locale);
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral(":/i18n/varno_%1.qm").arg(language))) {
        qWarning() << "Translation" << language << "could not be loaded";
        delete translator;
        return nullptr;
    }
    app.installTranslator(translator);
    return translator;
}

}  // namespace gui
