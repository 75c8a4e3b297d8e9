// The instruments: digit widgets, the identifier control and the sensor rows.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <climits>

#include "gui/widgets/BcdWidget.h"
#include "gui/widgets/BrSensor.h"
#include "gui/widgets/IPControl.h"
#include "gui/widgets/RxSensor.h"
#include "gui/startup/Startup.h"

// Drives the digit, identifier and sensor widgets through clicks, keys and raw numbers, then
// compares the value, the displayed text and the emitted signals. Table-driven tests come in
// pairs: the slot ending in _data fills the rows, and the slot of the same name without that
// ending runs once per row. The widgets are built as locals inside the test functions, so no state
// passes from one row or test to the next. Sensor tests that look at the bars hand a row's widgets
// to init first and feed numbers afterwards. Declaring the metatype lets Mode travel in a
// QVariant, which the tables and the property check rely on.
Q_DECLARE_METATYPE(gui::BcdWidget::Mode)

namespace {

// One sensor row's widgets.
struct Row {
    // Holds the converted reading: a percentage for RxSensor, a signed deviation with a verdict
    // for BrSensor.
    QProgressBar gauge;
    // Shows the signal strength in dBm; -120 is where it rests while the row is inactive.
    QProgressBar rssi;
    // Shows the ticks since the last frame, such as "7s", and is empty while the row is inactive.
    QLineEdit seconds;
};

}  // namespace

// Qt Test finds its tests through the private slots, so a new test or table has to be declared
// among them. QFETCH looks a column up by name and type, and the values streamed into a row must
// follow the order of the addColumn calls.
class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot once before the first test, so the widgets are built after
    // gui::initResources has run.
    void initTestCase() { gui::initResources(); }

    // --- BcdWidget ---------------------------------------------------------

    void digitButtonsWrap_data() {
        QTest::addColumn<gui::BcdWidget::Mode>("mode");
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("shown");
        // The digit wraps at the top of its mode: 9 goes to 0 in DEC, while in HEX 9 goes on to
        // 10, shown as "A", and 15 is the one that wraps.
        QTest::newRow("dec 9 up") << gui::BcdWidget::DEC << 9 << true << 0 << "0";
        QTest::newRow("dec 0 down") << gui::BcdWidget::DEC << 0 << false << 9 << "9";
        QTest::newRow("dec 4 up") << gui::BcdWidget::DEC << 4 << true << 5 << "5";
        QTest::newRow("hex 9 up") << gui::BcdWidget::HEX << 9 << true << 10 << "A";
        QTest::newRow("hex 15 up") << gui::BcdWidget::HEX << 15 << true << 0 << "0";
        QTest::newRow("hex 0 down") << gui::BcdWidget::HEX << 0 << false << 15 << "F";
    }

    void digitButtonsWrap() {
        QFETCH(gui::BcdWidget::Mode, mode);
        QFETCH(int, start);
        QFETCH(bool, up);
        QFETCH(int, expected);
        QFETCH(QString, shown);
        gui::BcdWidget digit;
        digit.setMode(mode);
        digit.setValue(start);
        // The spy is attached after the setup, so the single signal expected below can come from
        // the click alone.
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        (up ? digit.upButton() : digit.downButton())->click();
        QCOMPARE(digit.value(), expected);
        QCOMPARE(digit.lineEdit()->text(), shown);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toInt(), expected);
    }

    void digitEditing_data() {
        QTest::addColumn<gui::BcdWidget::Mode>("mode");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("emitted");
        // Every case starts at 3.
        QTest::newRow("dec digit") << gui::BcdWidget::DEC << "7" << 7 << "7" << true;
        // Typing the digit that is already there changes nothing, so no signal is due; the emptied
        // field below counts as 0, which differs from 3 and is announced.
        QTest::newRow("dec same digit") << gui::BcdWidget::DEC << "3" << 3 << "3" << false;
        QTest::newRow("dec emptied") << gui::BcdWidget::DEC << "" << 0 << "0" << true;
        // A refused character puts the old digit back into the field and keeps the value at 3
        // without a signal.
        QTest::newRow("dec letter") << gui::BcdWidget::DEC << "a" << 3 << "3" << false;
        QTest::newRow("hex lower case") << gui::BcdWidget::HEX << "b" << 11 << "B" << true;
        QTest::newRow("hex capital") << gui::BcdWidget::HEX << "F" << 15 << "F" << true;
        QTest::newRow("hex not a digit") << gui::BcdWidget::HEX << "g" << 3 << "3" << false;
    }

    void digitEditing() {
        QFETCH(gui::BcdWidget::Mode, mode);
        QFETCH(QString, typed);
        QFETCH(int, expected);
        QFETCH(QString, shown);
        QFETCH(bool, emitted);
        gui::BcdWidget digit;
        digit.setMode(mode);
        digit.setValue(3);
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        // setText does not emit textEdited, which Qt keeps for edits by the user, so the test
        // emits that signal itself to reach the widget's handling of typed text.
        digit.lineEdit()->setText(typed);
        emit digit.lineEdit()->textEdited(typed);
        QCOMPARE(digit.value(), expected);
        QCOMPARE(digit.lineEdit()->text(), shown);
        QCOMPARE(changed.count(), emitted ? 1 : 0);
    }

    void digitTakesKeys() {
        gui::BcdWidget digit;
        digit.show();
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        // The masked field has room for one character. The cursor must stand before it for a key
        // to replace it; behind it the key would have no place to go.
        digit.lineEdit()->setCursorPosition(0);
        QTest::keyClick(digit.lineEdit(), Qt::Key_5);
        QCOMPARE(digit.value(), 5);
        QCOMPARE(changed.count(), 1);
        // The decimal mask refuses a letter: nothing changes.
        digit.lineEdit()->setCursorPosition(0);
        QTest::keyClick(digit.lineEdit(), Qt::Key_B);
        QCOMPARE(digit.value(), 5);
        QCOMPARE(digit.lineEdit()->text(), QString("5"));
        QCOMPARE(changed.count(), 1);
    }

    // The arrow keys in the field step the digit as the buttons do.
    void digitArrowKeysStep() {
        gui::BcdWidget digit;
        digit.show();
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        // A new digit stands at 0, so Up gives 1, the first Down 0, and the second Down wraps to
        // 9. That makes three changes and three signals.
        QTest::keyClick(digit.lineEdit(), Qt::Key_Up);
        QCOMPARE(digit.value(), 1);
        QTest::keyClick(digit.lineEdit(), Qt::Key_Down);
        QTest::keyClick(digit.lineEdit(), Qt::Key_Down);
        QCOMPARE(digit.value(), 9);
        QCOMPARE(digit.lineEdit()->text(), QString("9"));
        QCOMPARE(changed.count(), 3);
        // The buttons are for the mouse; the keys reach the field.
        QCOMPARE(digit.upButton()->focusPolicy(), Qt::NoFocus);
    }

    void digitSetValue_data() {
        QTest::addColumn<gui::BcdWidget::Mode>("mode");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("shown");
        // Negative values become 0, and larger ones keep their last digit in the mode's base: 12
        // gives 2 in DEC, 27 gives 27 - 16 = 11 in HEX. INT_MIN has to end at 0 like -5, not at a
        // remainder.
        QTest::newRow("dec negative") << gui::BcdWidget::DEC << -5 << 0 << "0";
        QTest::newRow("dec two digits") << gui::BcdWidget::DEC << 12 << 2 << "2";
        QTest::newRow("dec INT_MAX") << gui::BcdWidget::DEC << INT_MAX << 7 << "7";
        QTest::newRow("dec INT_MIN") << gui::BcdWidget::DEC << INT_MIN << 0 << "0";
        QTest::newRow("hex 27") << gui::BcdWidget::HEX << 27 << 11 << "B";
        QTest::newRow("hex INT_MAX") << gui::BcdWidget::HEX << INT_MAX << 15 << "F";
    }

    void digitSetValue() {
        QFETCH(gui::BcdWidget::Mode, mode);
        QFETCH(int, value);
        QFETCH(int, expected);
        QFETCH(QString, shown);
        gui::BcdWidget digit;
        digit.setMode(mode);
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        digit.setValue(value);
        QCOMPARE(digit.value(), expected);
        QCOMPARE(digit.lineEdit()->text(), shown);
        // Setting the value from code is silent, unlike a click or typing; a caller that sets a
        // digit gets no valueChanged back.
        QCOMPARE(changed.count(), 0);
    }

    void digitModeSwitch() {
        gui::BcdWidget digit(nullptr, gui::BcdWidget::HEX);
        digit.setMode(gui::BcdWidget::HEX);
        digit.setValue(12);
        QCOMPARE(digit.lineEdit()->inputMask(), QString("H"));
        QSignalSpy changed(&digit, &gui::BcdWidget::valueChanged);
        // Leaving HEX resets the digit to 0 instead of converting it: 12 becomes neither 2 nor 9.
        // The reset is silent as well, and the mask changes along with the mode.
        digit.setMode(gui::BcdWidget::DEC);
        QCOMPARE(digit.value(), 0);
        QCOMPARE(digit.lineEdit()->text(), QString("0"));
        QCOMPARE(digit.lineEdit()->inputMask(), QString("9"));
        QCOMPARE(changed.count(), 0);
        // Reads the mode through Qt's property system, so the property has to stay registered
        // under the name "mode" and return the enum type.
        QCOMPARE(digit.property("mode").value<gui::BcdWidget::Mode>(), gui::BcdWidget::DEC);
    }

    // --- IPControl ---------------------------------------------------------

    void identifierSetValue_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("expected");
        QTest::addColumn<QString>("digits");
        // The three fields are read as hundreds, tens and units, so 42 must fill the hundreds with
        // a 0.
        QTest::newRow("42") << 42 << 42 << "042";
        // The identifier clamps where a single digit takes a remainder: 300 becomes 255, not 44 or
        // 300.
        QTest::newRow("above 255") << 300 << 255 << "255";
        QTest::newRow("negative") << -5 << 0 << "000";
        QTest::newRow("INT_MAX") << INT_MAX << 255 << "255";
        QTest::newRow("INT_MIN") << INT_MIN << 0 << "000";
    }

    void identifierSetValue() {
        QFETCH(int, value);
        QFETCH(int, expected);
        QFETCH(QString, digits);
        // The digits are declared before the control that is attached to them, so they are
        // destroyed after it.
        gui::BcdWidget h, t, u;
        gui::IPControl id;
        id.attach(&h, &t, &u);
        QSignalSpy changed(&id, &gui::IPControl::valueChanged);
        id.setValue(value);
        QCOMPARE(id.value(), expected);
        QCOMPARE(h.lineEdit()->text() + t.lineEdit()->text() + u.lineEdit()->text(), digits);
        QCOMPARE(changed.count(), 0);
    }

    void identifierFollowsItsDigits() {
        gui::BcdWidget h, t, u;
        gui::IPControl id;
        id.attach(&h, &t, &u);
        // Starts at the highest value setValue accepts, so the next click shows that the limit
        // does not apply to changes made through the digits.
        id.setValue(255);
        QSignalSpy changed(&id, &gui::IPControl::valueChanged);
        u.upButton()->click();  // 256: the digits compose up to 999
        QCOMPARE(id.value(), 256);
        h.downButton()->click();  // 156
        QCOMPARE(id.value(), 156);
        // One signal per click: a digit's change is passed on once, carrying the composed number
        // and not the single digit.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(1).at(0).toInt(), 156);
        // Enabling and disabling the control reaches its attached digits, which are separate
        // widgets here and not its children.
        id.setEnabled(false);
        QVERIFY(!h.isEnabled() && !t.isEnabled() && !u.isEnabled());
        id.setEnabled(true);
        QVERIFY(h.isEnabled() && t.isEnabled() && u.isEnabled());
    }

    // --- sensors -------------------------------------------------------------

    void rxConversion_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("percent");
        // The scale maps 0 to 255 onto 0 to 100: 3 * 100 / 255 is 1.2 and reads 1, 128 gives 50.2
        // and reads 50. Values outside are clamped, and INT_MAX must not overflow in a
        // multiplication on the way.
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("128") << 128 << 50;
        QTest::newRow("255") << 255 << 100;
        QTest::newRow("256") << 256 << 100;
        QTest::newRow("100000") << 100000 << 100;
        QTest::newRow("-1") << -1 << 0;
        QTest::newRow("INT_MAX") << INT_MAX << 100;
        QTest::newRow("INT_MIN") << INT_MIN << 0;
    }

    void rxConversion() {
        QFETCH(int, raw);
        QFETCH(int, percent);
        gui::RxSensor sensor;
        QCOMPARE(sensor.convert(raw), percent);
    }

    void brConversion_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("reading");
        // 76 is the zero point, and 46 steps to either side reach the ends at 30 and 122. Results
        // are rounded to the nearest number: (60 - 76) * 100 / 46 is -34.8 and reads -35, where
        // cutting off would give -34.
        QTest::newRow("30") << 30 << -100;
        QTest::newRow("60") << 60 << -35;
        QTest::newRow("76") << 76 << 0;
        QTest::newRow("100") << 100 << 52;
        QTest::newRow("122") << 122 << 100;
        QTest::newRow("0") << 0 << -100;
        QTest::newRow("INT_MAX") << INT_MAX << 100;
        QTest::newRow("INT_MIN") << INT_MIN << -100;
    }

    void brConversion() {
        QFETCH(int, raw);
        QFETCH(int, reading);
        gui::BrSensor sensor;
        QCOMPARE(sensor.convert(raw), reading);
    }

    void signalStrength_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<int>("dbm");
        // The strength stays between -120 and 10. The 100 lies on the line through 8 (-120) and
        // 234 (0): -134 * 120 / 226 is -71.2, read as -71. That line would give 11.7 at 256, where
        // 10 is expected.
        QTest::newRow("0 clamps") << 0 << -120;
        QTest::newRow("8") << 8 << -120;
        QTest::newRow("100") << 100 << -71;
        QTest::newRow("234") << 234 << 0;
        QTest::newRow("256") << 256 << 10;
        QTest::newRow("INT_MAX") << INT_MAX << 10;
        QTest::newRow("INT_MIN") << INT_MIN << -120;
    }

    void signalStrength() {
        QFETCH(int, raw);
        QFETCH(int, dbm);
        // The row is declared before the sensor, which goes on using the widgets given to init;
        // locals are destroyed in reverse order, so the widgets outlive it.
        Row row;
        gui::RxSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        sensor.setActive(false, true);
        // A strength value alone brings the inactive row back and starts its seconds at 0, without
        // a reading.
        sensor.setRssi(raw);
        QCOMPARE(sensor.rssi(), dbm);
        QCOMPARE(row.rssi.value(), dbm);
        QCOMPARE(row.rssi.text(), QString::number(dbm) + " dBm");
        QCOMPARE(row.seconds.text(), QString("0s"));
    }

    void rowStartsInactiveAndEmpty() {
        Row row;
        gui::RxSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        sensor.setActive(false, true);
        QVERIFY(!row.gauge.isEnabled() && !row.rssi.isEnabled() && !row.seconds.isEnabled());
        QCOMPARE(row.rssi.value(), -120);
        QCOMPARE(row.rssi.text(), QString());
        QCOMPARE(row.gauge.text(), QString());
        QCOMPARE(row.seconds.text(), QString());
        // -1 stands for no running count, which keeps an inactive row apart from one whose frame
        // has just come in at 0.
        QCOMPARE(sensor.seconds(), -1);
    }

    void rxReadingShowsPercent_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        QTest::newRow("128") << 128 << "50%";
        // A number off the scale still counts as a frame: it is clamped for display, and the row
        // becomes enabled with its seconds at 0.
        QTest::newRow("above the scale") << 400 << "100%";
        QTest::newRow("below the scale") << -7 << "0%";
    }

    void rxReadingShowsPercent() {
        QFETCH(int, raw);
        QFETCH(QString, text);
        Row row;
        gui::RxSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        sensor.setActive(false, true);
        sensor.setReading(raw);
        QVERIFY(row.gauge.isEnabled());
        QCOMPARE(row.gauge.text(), text);
        QCOMPARE(row.seconds.text(), QString("0s"));
    }

    void brReadingShowsItsVerdict_data() {
        QTest::addColumn<int>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("alignment");
        QTest::addColumn<QString>("colour");
        // Only a converted 0 reads OK. The two padding blanks stand on the side the text is
        // aligned to, leading for "left" and trailing for "right", and values above 0 carry a plus
        // sign.
        QTest::newRow("OK") << 76 << "OK: 0%" << "center" << "#00ff00";
        QTest::newRow("too dark") << 60 << "  Zu dunkel: -35%" << "left" << "#ff0000";
        QTest::newRow("too bright") << 100 << "Zu hell: +52%  " << "right" << "#ffff00";
        // 75 and 77 lie next to 76 (0), and already read -2 and +2.
        QTest::newRow("just too dark") << 75 << "  Zu dunkel: -2%" << "left" << "#ff0000";
        QTest::newRow("just too bright") << 77 << "Zu hell: +2%  " << "right" << "#ffff00";
    }

    void brReadingShowsItsVerdict() {
        QFETCH(int, raw);
        QFETCH(QString, text);
        QFETCH(QString, alignment);
        QFETCH(QString, colour);
        Row row;
        gui::BrSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        sensor.setActive(false, true);
        sensor.setReading(raw);
        QCOMPARE(row.gauge.text(), text);
        // The style sheet is compared as a whole string, so a changed blank or font in the widget
        // fails here just as a wrong colour does.
        QCOMPARE(row.gauge.styleSheet(),
                 QString("QProgressBar {  font: 16pt \"MS Shell Dlg 2\";  text-align: %1;}"
                         "QProgressBar::chunk {  background-color: %2;}")
                     .arg(alignment, colour));
    }

    // The verdict follows every reading of a stream, back and forth, and
    // after the row greys out and comes back.
    void brVerdictFollowsAStreamOfReadings() {
        Row row;
        gui::BrSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        const auto sheetFor = [](const char* alignment, const char* colour) {
            return QString("QProgressBar {  font: 16pt \"MS Shell Dlg 2\";  text-align: %1;}"
                           "QProgressBar::chunk {  background-color: %2;}")
                .arg(alignment, colour);
        };
        // The steps share one sensor, so their order matters: dark to OK and back to dark, then
        // the same 60 once more after greying. Greying empties the gauge's text, so the repeated
        // reading must restore text and style although the number has not changed.
        const struct {
            int raw;
            const char* text;
            const char* alignment;
            const char* colour;
            bool greyFirst;
        } steps[] = {
            {60, "  Zu dunkel: -35%", "left", "#ff0000", false},
            {75, "  Zu dunkel: -2%", "left", "#ff0000", false},
            {76, "OK: 0%", "center", "#00ff00", false},
            {60, "  Zu dunkel: -35%", "left", "#ff0000", false},
            {60, "  Zu dunkel: -35%", "left", "#ff0000", true},
            {100, "Zu hell: +52%  ", "right", "#ffff00", true},
        };
        for (const auto& step : steps) {
            if (step.greyFirst) sensor.setActive(false, true);
            sensor.setReading(step.raw);
            // A failing QCOMPARE returns from the test function, so the steps after it are not
            // run.
            QCOMPARE(row.gauge.text(), QString(step.text));
            QCOMPARE(row.gauge.styleSheet(), sheetFor(step.alignment, step.colour));
        }
    }

    void clearingResetsTheReading() {
        Row rx, br;
        gui::RxSensor rxSensor;
        gui::BrSensor brSensor;
        rxSensor.init(&rx.gauge, &rx.rssi, &rx.seconds);
        brSensor.init(&br.gauge, &br.rssi, &br.seconds);
        // Both sensors get readings away from their resting values, 200 as 78 and 100 as +52, so
        // the checks below cannot pass by default.
        rxSensor.setReading(200);
        brSensor.setReading(100);
        rxSensor.setActive(false, true);
        brSensor.setActive(false, true);
        QCOMPARE(rxSensor.reading(), 0);
        // A cleared brightness falls to the bottom of its scale, -100, and not to 0, which would
        // read as OK.
        QCOMPARE(brSensor.reading(), -100);
        QCOMPARE(rx.gauge.value(), 0);
        QCOMPARE(br.gauge.value(), -100);
        QVERIFY(!rx.gauge.isEnabled());
        QCOMPARE(br.gauge.text(), QString());
    }

    void rowCountsSecondsThenGreysOut() {
        Row row;
        gui::RxSensor sensor;
        sensor.init(&row.gauge, &row.rssi, &row.seconds);
        sensor.setActive(false, true);
        // Without a frame there is no count to advance, so the field stays empty instead of
        // showing "0s" or "1s".
        sensor.tick();  // inactive: nothing counts
        QCOMPARE(row.seconds.text(), QString());
        sensor.setReading(128);
        sensor.tick();
        QCOMPARE(row.seconds.text(), QString("1s"));
        // One tick has passed already, so these 98 bring the count to 99, the last second at which
        // the row is still enabled.
        for (int i = 2; i < 100; ++i) sensor.tick();
        QCOMPARE(row.seconds.text(), QString("99s"));
        QVERIFY(row.gauge.isEnabled());
        // The hundredth tick since the reading greys the row out. Unlike setActive(false, true),
        // this leaves the gauge's value standing while strength and seconds are reset.
        sensor.tick();
        QVERIFY(!row.gauge.isEnabled() && !row.rssi.isEnabled() && !row.seconds.isEnabled());
        QCOMPARE(row.seconds.text(), QString());
        QCOMPARE(row.rssi.value(), -120);
        // The reading stays on the greyed gauge until the next frame.
        QCOMPARE(row.gauge.value(), 50);
        // After the timeout a strength value is enough to enable the whole row, gauge included,
        // and the count starts again at 0.
        sensor.setRssi(234);
        QVERIFY(row.gauge.isEnabled());
        QCOMPARE(row.seconds.text(), QString("0s"));
    }
};

// Supplies a main that creates the application object the widgets need and runs the slots. The
// class is defined in a .cpp file, so the moc output has to be included after it.
QTEST_MAIN(WidgetsTest)
#include "widgets_test.moc"
