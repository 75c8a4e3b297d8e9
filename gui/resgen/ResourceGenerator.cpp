// Draws VarnoPad's pictures (window icon, splash, arrow and exit icons) with
// QPainter and writes them into the folder given as the only argument, with
// the window icon also as PNGs for the desktop's icon theme in
// icons/<size>x<size>/varnopad.png. Run at build time, so every picture the
// program shows is made here.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>

namespace {

QImage canvas(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// A luminaire: a glowing bulb over a short pole, the installation's sign.
void drawLamp(QPainter& p, const QRectF& box) {
    const QPointF centre(box.center().x(), box.top() + box.height() * 0.40);
    const double r = box.width() * 0.30;
    QRadialGradient glow(centre, r * 1.6);
    glow.setColorAt(0.0, QColor(255, 240, 120, 230));
    glow.setColorAt(1.0, QColor(255, 200, 0, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre, r * 1.6, r * 1.6);
    p.setBrush(QColor(255, 214, 0));
    p.setPen(QPen(QColor(120, 90, 0), box.width() * 0.04));
    p.drawEllipse(centre, r, r);
    const double poleWidth = box.width() * 0.16;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 80, 95));
    p.drawRect(QRectF(centre.x() - poleWidth / 2, centre.y() + r, poleWidth, box.bottom() - centre.y() - r));
}

// Drawn on a 64-pixel grid and scaled, so every size shows the same picture.
QImage windowIcon(int size = 64) {
    QImage image = canvas(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 60, 110));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    drawLamp(p, QRectF(8, 6, 48, 54));
    return image;
}

QImage arrow(bool up) {
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    if (up) {
        path.moveTo(24, 8);
        path.lineTo(44, 38);
        path.lineTo(4, 38);
    } else {
        path.moveTo(24, 40);
        path.lineTo(44, 10);
        path.lineTo(4, 10);
    }
    path.closeSubpath();
    p.setPen(QPen(QColor(30, 70, 30), 2));
    p.setBrush(QColor(60, 170, 70));
    p.drawPath(path);
    return image;
}

QImage exitIcon() {
    QImage image = canvas(48, 48);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(200, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 3, 42, 42));
    QPen pen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(12, 12, 24, 24), 120 * 16, 300 * 16);
    p.drawLine(QPointF(24, 9), QPointF(24, 23));
    return image;
}

QImage splash() {
    QImage image(480, 270, QImage::Format_ARGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 270);
    sky.setColorAt(0.0, QColor(10, 25, 60));
    sky.setColorAt(1.0, QColor(30, 80, 140));
    p.fillRect(image.rect(), sky);
    // A row of luminaires along a street, brightening toward the right.
    for (int i = 0; i < 5; ++i) drawLamp(p, QRectF(30 + i * 90, 60 + (4 - i) * 6, 60, 150 - (4 - i) * 6));
    // Gauge bars in the colours of the instrument rows.
    const QColor bars[] = {QColor(255, 255, 0), QColor(3, 198, 252), QColor(255, 170, 0)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(30, 222 + i * 14, 420, 9), 4, 4);
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(30, 222 + i * 14, 140 + i * 110, 9), 4, 4);
    }
    return image;
}

bool write(const QImage& image, const QString& path, const char* format) {
    QImageWriter writer(path, format);
    if (writer.write(image)) return true;
    std::fprintf(stderr, "Cannot write %s: %s\n", qPrintable(path), qPrintable(writer.errorString()));
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "Cannot make %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    ok &= write(windowIcon(), out.filePath(QStringLiteral("VARNO.ico")), "ico");
    ok &= write(arrow(true), out.filePath(QStringLiteral("arrow-up.ico")), "ico");
    ok &= write(arrow(false), out.filePath(QStringLiteral("arrow-down.ico")), "ico");
    ok &= write(exitIcon(), out.filePath(QStringLiteral("application-exit.ico")), "ico");
    ok &= write(splash(), out.filePath(QStringLiteral("splash.png")), "png");
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("icons/%1x%1").arg(size);
        if (!QDir().mkpath(out.filePath(folder))) {
            std::fprintf(stderr, "Cannot make %s\n", qPrintable(out.filePath(folder)));
            ok = false;
            continue;
        }
        ok &= write(windowIcon(size), out.filePath(folder + QStringLiteral("/varnopad.png")), "png");
    }
    return ok ? 0 : 1;
}
