// A one-line label that gives way: on a narrow window it shows as much of
// its text as fits, with an ellipsis, and the whole text as its tool tip,
// instead of widening the window.
#pragma once

#include <QLabel>

namespace gui {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace gui
