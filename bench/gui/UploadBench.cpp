// The GUI during a scenery upload: the real main window sends 1,000 entries
// through the real VarnoTCU to a simulated TCU in mode R (no pauses between
// entries, so the driver's messages come as fast as they can). A 10 ms probe
// timer measures how late the event loop runs meanwhile; the upload is
// repeated so that the percentiles rest on enough probes. Prints "name
// value" lines (gui_upload_ms: one upload, the median).
//   bench_gui_upload [--entries N] [--uploads N]
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "client/SceneryFile.h"
#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/commissioning/SceneryTab.h"
#include "sim/FakeSysfs.h"
#include "sim/Simulator.h"

namespace {

// Measures how late the event loop runs during uploads: main window, driver and simulator are set
// up first, and two timers do the rest. probe ticks every 10 ms, samples the lateness while
// uploading is set and closes message boxes. poll ticks every 20 ms, watches the upload button and
// starts, times and checks one upload after another. Both share uploading and sinceProbe, and poll
// ends app.exec() once enough uploads are timed. Percentiles take the sorted value at the rounded
// index, so of 20 upload times the median is the eleventh.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    int entries = 1000;
    int uploads = 20;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--entries") == 0) entries = std::max(1, std::atoi(argv[i + 1]));
        if (std::strcmp(argv[i], "--uploads") == 0) uploads = std::max(1, std::atoi(argv[i + 1]));
    }

    sim::Simulator tcu;
    tcu.setClockOffset(std::chrono::seconds(0));
    tcu.setMode('R');
    sim::FakeSysfs sysfs;
    sysfs.addCp210x("ttyUSB0", tcu.portName());
    // Has to be in the environment before attachDriver, so that the driver started there inherits
    // it and finds the simulated port.
    qputenv("VARNO_SYSFS_ROOT", QByteArray::fromStdString(sysfs.root()));

    QApplication app(argc, argv);
    gui::initResources();
    QTemporaryDir dir;
    gui::Settings settings;
    settings.fileName = dir.filePath("bench.cnf");
    settings.driver = QStringLiteral(VARNO_BENCH_DRIVER);
    gui::MainWindow window;
    window.setSettings(&settings);
    gui::SceneryTab* tab = nullptr;
    for (int i = 0; i < window.form()->tabWidget->count(); ++i)
        if (auto* t = qobject_cast<gui::SceneryTab*>(window.form()->tabWidget->widget(i))) tab = t;
    if (!tab) {
        std::fprintf(stderr, "bench_gui_upload: no scenery tab\n");
        return 1;
    }
    // The scenery tab in view, with its table and progress bar painted.
    window.form()->tabWidget->setCurrentWidget(tab);
    window.resize(980, 640);
    window.show();

    std::vector<client::SceneryEntry> scenery;
    // The modulo keeps each field in a fixed range while neighbouring entries differ: i = 100
    // gives 4, 40, 20, 17, 5, 5, 28.
    for (int i = 0; i < entries; ++i)
        scenery.push_back({i % 24, (i * 7) % 60, (i * 13) % 256, 1 + i % 28, 1 + i % 12, 1 + i % 16, (i * 31) % 256});
    const QString file = dir.filePath("bench.csv");
    client::writeSceneryFile(file.toStdString(), scenery);
    if (!tab->importFile(file)) return 1;

    std::vector<double> lags;
    bool uploading = false;
    int boxes = 0;
    QElapsedTimer sinceProbe;
    QElapsedTimer took;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // A tick 13.4 ms after the last one counts as 3.4 ms of lag; one that comes early counts
        // as 0, not as negative.
        if (uploading) lags.push_back(std::max(0.0, static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6 - 10.0));
        sinceProbe.start();
        // A modal box runs an event loop of its own, in which this timer still fires. The box is
        // counted as well as closed, since a single one makes the whole run fail at the end.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "bench_gui_upload: closed a box: %s\n", qPrintable(box->text()));
            ++boxes;
            box->reject();
        }
    });
    probe.start();

    // Ready: an upload starts; it ends when the button is free again.
    std::vector<double> times;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // An enabled button has two meanings, told apart by uploading: ready to start, or just
        // finished. This relies on the button being disabled from upload() until the end. The time
        // taken includes the wait for the next tick, normally up to 20 ms.
        if (!tab->uploadButton()->isEnabled()) return;
        if (uploading) {
            uploading = false;
            times.push_back(static_cast<double>(took.elapsed()));
            if (tcu.scenery().size() != static_cast<std::size_t>(entries)) {
                std::fprintf(stderr, "bench_gui_upload: upload %zu left %zu entries on the TCU\n", times.size(), tcu.scenery().size());
                poll.stop();
                QApplication::exit(1);
                return;
            }
            if (times.size() == static_cast<std::size_t>(uploads)) {
                poll.stop();
                QApplication::exit(0);
                return;
            }
            // Emptied so that the next size check cannot pass on entries left from this upload.
            // The last upload skips this, because the check after app.exec() counts its entries
            // again.
            tcu.setScenery({});
            return;
        }
        uploading = true;
        took.start();
        // Restarted so that the first sample does not include time from before the upload.
        sinceProbe.start();
        tab->upload();
    });
    poll.start();
    // One limit of five minutes for all uploads together, whatever --uploads says.
    QTimer::singleShot(300000, &app, [] {
        std::fprintf(stderr, "bench_gui_upload: the upload did not end\n");
        QApplication::exit(1);
    });
    window.attachDriver();
    const int rc = app.exec();
    probe.stop();
    poll.stop();
    window.detachDriver();
    window.close();
    qunsetenv("VARNO_SYSFS_ROOT");
    if (rc != 0 || boxes != 0 || tcu.scenery().size() != static_cast<std::size_t>(entries)) {
        std::fprintf(stderr, "bench_gui_upload: the upload failed (%zu of %d entries on the TCU)\n", tcu.scenery().size(), entries);
        return 1;
    }
    std::printf("gui_upload_lag_p99_ms %.3f\n", percentile(lags, 0.99));
    std::printf("gui_upload_lag_median_ms %.3f\n", percentile(lags, 0.5));
    std::printf("gui_upload_lag_max_ms %.3f\n", lags.empty() ? 0.0 : *std::max_element(lags.begin(), lags.end()));
    std::printf("gui_upload_ms %.0f\n", percentile(times, 0.5));
    return 0;
}
