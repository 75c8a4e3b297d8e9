// A frame around whichever widget of a window has the keyboard focus, drawn
// thick in the palette's highlight colour, so that the focus shows on every
// style and screen (the platform styles' own marks are faint or missing).
#pragma once

#include <QPointer>
#include <QWidget>

namespace gui {

class FocusFrame : public QWidget {
    Q_OBJECT
public:
    // Follows the focus among window's widgets; a child of the window, on
    // top of the others, and never in the way of the mouse.
    explicit FocusFrame(QWidget* window);

    // The frame's width in pixels.
    static constexpr int kWidth = 2;
    // The widget framed now, or null.
    QWidget* framed() const { return framed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* now);
    void place();

    QPointer<QWidget> framed_;
};

}  // namespace gui
