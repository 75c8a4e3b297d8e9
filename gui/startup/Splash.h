// The start-up picture, kept on screen for a minimum time even when the
// operator clicks it away.
#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QSplashScreen>

namespace gui {

class Splash : public QSplashScreen {
    Q_OBJECT
public:
    explicit Splash(const QPixmap& pixmap);
    bool isShown() const { return visible_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool visible_ = false;
};

// Owns the splash while it is up: shows it, brings it back when it was
// clicked away, and finishes it on the main window after minimumMs.
class SplashKeeper {
public:
    // message: written over the picture, also when it is shown again.
    SplashKeeper(const QPixmap& pixmap, int minimumMs, const QString& message = QString());
    ~SplashKeeper();
    SplashKeeper(const SplashKeeper&) = delete;
    SplashKeeper& operator=(const SplashKeeper&) = delete;

    // One check (every 100 ms while start-up waits): true once done.
    bool check(QWidget* mainWindow);
    bool done() const { return done_; }
    Splash* splash() const { return splash_; }

private:
    void showSplash();

    QPixmap pixmap_;
    QString message_;
    int minimumMs_;
    QElapsedTimer elapsed_;
    Splash* splash_ = nullptr;
    bool done_ = false;
};

}  // namespace gui
