// Every picture the program shows is compiled in and loads through Qt's
// image plugins.
#include <QIcon>
#include <QImage>
#include <QtTest>

#include "gui/startup/Startup.h"

class ResourcesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { gui::initResources(); }

    void eachPictureLoads_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("window icon") << ":/res/VARNO.ico" << QSize(64, 64);
        QTest::newRow("splash") << ":/img/splash.png" << QSize(480, 270);
        QTest::newRow("arrow up") << ":/res/arrow-up.ico" << QSize(48, 48);
        QTest::newRow("arrow down") << ":/res/arrow-down.ico" << QSize(48, 48);
        QTest::newRow("exit") << ":/res/application-exit.ico" << QSize(48, 48);
    }

    void eachPictureLoads() {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QVERIFY2(QFile::exists(path), qPrintable(path));
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path + " does not decode"));
        QCOMPARE(image.size(), size);
        // A drawn picture, not an empty canvas: more than one colour, and
        // at least one opaque pixel.
        QSet<QRgb> colours;
        bool opaque = false;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                colours.insert(image.pixel(x, y));
                opaque = opaque || qAlpha(image.pixel(x, y)) == 255;
            }
        QVERIFY(colours.size() > 2);
        QVERIFY(opaque);
        QVERIFY(!QIcon(path).pixmap(size).isNull());
    }

    void arrowsPointOppositeWays() {
        // The up arrow is wide at the bottom, the down arrow at the top.
        const QImage up(":/res/arrow-up.ico");
        const QImage down(":/res/arrow-down.ico");
        auto opaqueInRow = [](const QImage& image, int y) {
            int n = 0;
            for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
            return n;
        };
        QVERIFY(opaqueInRow(up, 36) > opaqueInRow(up, 12));
        QVERIFY(opaqueInRow(down, 12) > opaqueInRow(down, 36));
    }
};

QTEST_MAIN(ResourcesTest)
#include "resources_test.moc"
