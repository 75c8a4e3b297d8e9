/*
 * Shows the start-up picture and holds it for a minimum time. Splash notes from its show, hide and
 * close events whether it is on screen, and SplashKeeper::check, called repeatedly, puts up a new
 * one when that flag has dropped too early. Once the time is up, check finishes the splash and
 * afterwards only returns true.
 */
#include "gui/startup/Splash.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>

namespace gui {

namespace {

QScreen* firstScreen() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    return screens.isEmpty() ? nullptr : screens.first();
}

}  // namespace

Splash::Splash(const QPixmap& pixmap) : QSplashScreen(firstScreen(), pixmap, Qt::WindowStaysOnTopHint) {}

void Splash::showEvent(QShowEvent*) { visible_ = true; }
void Splash::closeEvent(QCloseEvent*) { visible_ = false; }
void Splash::hideEvent(QHideEvent*) { visible_ = false; }

SplashKeeper::SplashKeeper(const QPixmap& pixmap, int minimumMs, const QString& message)
    : pixmap_(pixmap), message_(message), minimumMs_(minimumMs) {
    showSplash();
    elapsed_.start();
}

void SplashKeeper::showSplash() {
    splash_ = new Splash(pixmap_);
    splash_->show();
    if (!message_.isEmpty()) splash_->showMessage(message_, Qt::AlignHCenter | Qt::AlignTop, Qt::white);
}

SplashKeeper::~SplashKeeper() { delete splash_; }

bool SplashKeeper::check(QWidget* mainWindow) {
    if (done_) return true;
    // Time is tested first, so a picture clicked away after the minimum stays away. Reopening does
    // not restart elapsed_.
    if (elapsed_.elapsed() >= minimumMs_) {
        if (splash_) splash_->finish(mainWindow);
        delete splash_;
        splash_ = nullptr;
        done_ = true;
    } else if (!splash_ || !splash_->isShown()) {
        qDebug() << "ReOpen splash";
        delete splash_;
        showSplash();
    }
    return done_;
}

}  // namespace gui
