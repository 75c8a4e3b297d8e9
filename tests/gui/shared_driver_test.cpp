// VarnoPad, varno and VarnoBridge on the same TCUs at once, through one
// real varnod with the real VarnoTCU, simulated TCUs and a real mosquitto:
// each gets its own answers, and VarnoPad's exit leaves the others going.
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <chrono>
#include <memory>
#include <signal.h>
#include <string>

#include "BoxAnswerer.h"
#include "client/ChildProcess.h"
#include "client/DriverClient.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "harness/Broker.h"
#include "harness/WatchedProgram.h"
#include "harness/MqttProbe.h"
#include "json/jsonx.h"
#include "sim/Site.h"

using namespace std::chrono_literals;

namespace {

// TCU 0 is 01-02-03-04 and TCU 1 is 01-02-03-05, matching the radio addresses set on the
// simulators. The fixed 0 in front keeps two digits only up to i = 5.
std::string tcuId(int i) { return "01-02-03-0" + std::to_string(4 + i); }
std::string topic(int i, const std::string& leaf) { return "varno/lab/" + tcuId(i) + "/" + leaf; }

bool connectedState(const harness::Received& m, int i) {
    // Empty payloads are dropped here because the parser below needs text.
    if (m.topic != topic(i, "state") || m.payload.empty()) return false;
    return jsonx::json::parse(m.payload).find("state").toText() == "connected";
}

// Messages on the reply topic with neither key do not end a wait. An exception does, so a refused
// command is noticed at once and not only at the time limit; the caller checks which of the two it
// got.
bool finalReply(const harness::Received& m, const std::string& replyTopic) {
    if (m.topic != replyTopic || m.payload.empty()) return false;
    const jsonx::json j = jsonx::json::parse(m.payload);
    return j.find("result").kind() != jsonx::json::Undefined || j.find("exception").kind() != jsonx::json::Undefined;
}

}  // namespace

class SharedDriverTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { gui::initResources(); }

    void padVarnoAndTheBridgeAtOnceOnTheSameTcus() {
        if (!harness::Broker::installed()) QSKIP("no mosquitto");
        sim::Site site;
        for (int i = 0; i < 2; ++i) {
            sim::Simulator& tcu = site.tcu(site.add());
            tcu.setMode('D');
            tcu.setClockOffset(0s);
            tcu.setFramePeriod(0ms);
            tcu.setAddress(12, 34 + i);
            // These four numbers must agree with tcuId, or no topic or --tcu argument would find
            // the TCU.
            tcu.setRadioAddress(1, 2, 3, 4 + i);
        }
        harness::TempDir dir;
        // This one socket path joins the three programs: the bridge, varno and the window are all
        // given it.
        const std::string socket = dir.file("varnod.sock");
        harness::WatchedProgram varnod(VARNO_HUB, {"--socket", socket, "--driver", VARNO_TCU}, site.environment());
        // The clients start only once varnod says it is serving, so none of them meets a socket
        // that is not there yet.
        QVERIFY2(varnod.waitOutput("varnod: serving", 10s), varnod.output().c_str());

        harness::Broker broker;
        broker.start();
        harness::ProbeSettings settings;
        settings.port = broker.port();
        harness::MqttProbe probe(settings);
        QVERIFY(probe.connect());
        // The probe subscribes before the bridge starts, so it sees the state messages from the
        // first one on.
        probe.subscribe("varno/lab/#");
        harness::WatchedProgram bridge(VARNO_BRIDGE, {"--broker", "mqtt://127.0.0.1:" + std::to_string(broker.port()),
                                                    "--site", "lab", "--hub", socket});
        for (int i = 0; i < 2; ++i)
            QVERIFY2(probe.waitFor([i](const harness::Received& m) { return connectedState(m, i); }, 60s),
                     bridge.output().c_str());

        gui::Settings padSettings;
        // The settings file lies in the temporary folder, so a user's own file is not touched.
        padSettings.fileName = QString::fromStdString(dir.file("pad.cnf"));
        // Held by pointer so that the window can be destroyed in the middle of the test, while the
        // other programs run on.
        auto window = std::make_unique<gui::MainWindow>();
        guitest::BoxAnswerer boxes;
        window->setSettings(&padSettings);
        // The choice of the shared driver has to be made before attachDriver, which acts on it.
        window->setDriverUse(client::DriverOptions::Use::Hub, QString::fromStdString(socket));
        window->show();
        window->attachDriver();
        gui::MainWindowForm& ui = *window->form();
        QCOMPARE(ui.driverKindLabel->text(), QString("shared driver (varnod)"));
        QTRY_COMPARE_WITH_TIMEOUT(ui.driverStateLabel->text(), QString("Driver: ready"), 20000);

        // All three at once: varno's clock, the bridge's, VarnoPad's.
        client::ChildOptions varnoOptions;
        varnoOptions.program = VARNO_CLI;
        varnoOptions.args = {"--hub", socket, "--tcu", tcuId(1), "--json", "rtc"};
        varnoOptions.in = client::ChildStream::Null;
        client::ChildProcess varno(varnoOptions);
        // The mark is taken before publishing, so a quick reply cannot fall before the point where
        // the search starts.
        const std::size_t from = probe.mark();
        probe.publish(topic(0, "cmd"), R"({"cmd":"getRTC","id":"m1"})");
        bool padAnswered = false;
        // The text is empty only after a reply without an error, so a callback that never ran
        // cannot pass for success.
        QString padError = "no answer";
        // The callback writes to locals by reference, so the test waits for it below before going
        // on.
        window->driver()->request(QJsonObject{{"cmd", "getRTC"}, {"ch", 0}}, [&](const gui::Reply& reply) {
            padAnswered = true;
            padError = reply.error;
        });
        QVERIFY2(probe.waitFor([](const harness::Received& m) { return finalReply(m, topic(0, "reply/m1")); }, 30s, from),
                 bridge.output().c_str());
        // This wait runs the Qt event loop, in which the window's reply is handled.
        QTRY_VERIFY_WITH_TIMEOUT(padAnswered, 30000);
        QVERIFY2(padError.isEmpty(), qPrintable(padError));
        std::string out, err;
        // An empty optional would mean that varno was still running after 30 s, so this checks
        // both that it ended and that it succeeded.
        QCOMPARE(varno.waitExit(client::Clock::now() + 30s, &out, &err), std::optional<int>(0));
        // What it wrote just before its end.
        while (varno.readOutput(out) == client::ChildProcess::Read::Data) {
        }
        while (varno.readError(err) == client::ChildProcess::Read::Data) {
        }
        QVERIFY2(out.find("\"offset_s\":") != std::string::npos, (out + err).c_str());
        // The same message is looked up again from the same mark, this time to read it; it has
        // already arrived, so a second is plenty.
        const auto reply = probe.waitFor([](const harness::Received& m) { return finalReply(m, topic(0, "reply/m1")); }, 1s, from);
        QVERIFY(reply);
        QVERIFY2(jsonx::json::parse(reply->payload).find("result").find("year").toInt() == 26, reply->payload.c_str());

        // VarnoPad's exit leaves varnod, and the bridge on it, running.
        QTest::mouseClick(ui.exitButton, Qt::LeftButton);
        QVERIFY(!window->isVisible());
        QCOMPARE(window->exitCode(), 0);
        // The window is gone completely before the next command, so nothing of it can keep varnod
        // or the bridge going.
        window.reset();
        QVERIFY(boxes.seen().isEmpty());
        // A new mark and a new id, m2, keep the earlier answer from counting as this one.
        const std::size_t after = probe.mark();
        probe.publish(topic(1, "cmd"), R"({"cmd":"getRTC","id":"m2"})");
        QVERIFY2(probe.waitFor([](const harness::Received& m) { return finalReply(m, topic(1, "reply/m2")); }, 30s, after),
                 bridge.output().c_str());
        // A wait of 0 ms only asks whether varnod has ended; no exit code means it still runs.
        QVERIFY(!varnod.waitExit(0ms));

        // The bridge stops first, while its hub is still there, and both must end with code 0 on
        // SIGTERM.
        bridge.signal(SIGTERM);
        QCOMPARE(bridge.waitExit(20s), std::optional<int>(0));
        varnod.signal(SIGTERM);
        QCOMPARE(varnod.waitExit(20s), std::optional<int>(0));
    }
};

QTEST_MAIN(SharedDriverTest)
#include "shared_driver_test.moc"
