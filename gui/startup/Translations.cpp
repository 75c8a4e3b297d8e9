#include "gui/startup/Translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QTranslator>

namespace gui {

namespace {

// VarnoPad's texts first, then Qt's own (the standard buttons, the file
// dialog): one translator, so that installing and removing it switches
// the whole window's language at once.
class Translation : public QTranslator {
public:
    explicit Translation(QObject* parent) : QTranslator(parent) {}

    bool loadQt(const QString& language) {
        return qt_.load(QStringLiteral("qtbase_%1").arg(language), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    }

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        const QString own = QTranslator::translate(context, source, disambiguation, n);
        return own.isNull() && !qt_.isEmpty() ? qt_.translate(context, source, disambiguation, n) : own;
    }
    bool isEmpty() const override { return QTranslator::isEmpty() && qt_.isEmpty(); }

private:
    QTranslator qt_;
};

}  // namespace

QString translationLanguage(const QLocale& locale) {
    return locale.language() == QLocale::German ? QStringLiteral("de") : QStringLiteral("en");
}

QTranslator* installTranslation(QCoreApplication& app, const QLocale& locale) {
    const QString language = translationLanguage(locale);
    auto* translator = new Translation(&app);
    if (!translator->load(QStringLiteral(":/i18n/varno_%1.qm").arg(language))) {
        qWarning() << "Translation" << language << "could not be loaded";
        delete translator;
        return nullptr;
    }
    // Qt's own texts are English already; in German they come from Qt's
    // translations (Debian's qttranslations5-l10n).
    if (language != QLatin1String("en") && !translator->loadQt(language))
        qWarning() << "Qt's translation" << language << "could not be loaded from"
                   << QLibraryInfo::location(QLibraryInfo::TranslationsPath);
    app.installTranslator(translator);
    return translator;
}

}  // namespace gui
