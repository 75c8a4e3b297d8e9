// The GUI under a busy driver: the real main window and driver client fed
// by a stand-in driver at 1000 mixed monitor lines a second for 10 s. A 10 ms
// probe timer measures how late the event loop runs; the resident set is
// compared before and after the feed. Prints "name value" lines, each name
// followed by the suffix when one is given (bench/run runs it at 10,000
// lines a second as "_10k"). With --units N the feed is radio frames from N
// units and the Units tab is in view: the figures are then gui_units_lag_*
// (bench/run: 10,000 frames a second from 1,000 units).
//   bench_gui [--seconds N] [--rate LINES_PER_S] [--units N] [--suffix TEXT]
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <vector>

#include <QTabWidget>

#include "gui/MainWindow.h"
#include "gui/MainWindowForm.h"
#include "gui/startup/Settings.h"
#include "gui/startup/Startup.h"
#include "gui/units/UnitsTab.h"

namespace {

double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

long argument(int argc, char* argv[], const char* name, long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return std::max(1L, std::strtol(argv[i + 1], nullptr, 10));
    return fallback;
}

const char* textArgument(int argc, char* argv[], const char* name, const char* fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) return argv[i + 1];
    return fallback;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const long seconds = argument(argc, argv, "--seconds", 10);
    const long rate = argument(argc, argv, "--rate", 1000);
    const char* suffix = textArgument(argc, argv, "--suffix", "");
    const long units = argument(argc, argv, "--units", 0);
    const char* figure = units > 0 ? "gui_units_lag" : "gui_monitor_lag";
    if (units > 0) qputenv("VARNO_FEED_UNITS", QByteArray::number(static_cast<qlonglong>(units)));
    qputenv("VARNO_FEED_SECONDS", QByteArray::number(static_cast<qlonglong>(seconds)));
    qputenv("VARNO_FEED_RATE", QByteArray::number(static_cast<qlonglong>(rate)));
    // The debug log of every frame would measure the terminal, not the GUI.
    qputenv("QT_LOGGING_RULES", "*.debug=false");

    QApplication app(argc, argv);
    gui::initResources();
    QTemporaryDir dir;
    gui::Settings settings;
    settings.fileName = dir.filePath("bench.cnf");
    settings.driver = QStringLiteral(VARNO_BENCH_FEEDER);

    gui::MainWindow window;
    window.setSettings(&settings);
    // The monitor tab in view: its log is laid out and painted as it grows;
    // or the Units tab, its table updated as frames come.
    if (units > 0) window.form()->tabWidget->setCurrentWidget(window.unitsTab());
    else window.form()->tabWidget->setCurrentIndex(1);
    window.show();
    window.attachDriver();
    if (!window.driver()) {
        std::fprintf(stderr, "bench_gui: the feeder did not start\n");
        return 1;
    }

    std::vector<double> lags;
    lags.reserve(static_cast<std::size_t>(seconds) * 100 + 1000);
    double rssBefore = 0;
    bool feeding = false;
    long lines = 0;
    int boxes = 0;
    QElapsedTimer sinceProbe;
    QElapsedTimer feed;

    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (feeding) lags.push_back(std::max(0.0, static_cast<double>(sinceProbe.nsecsElapsed()) / 1e6 - 10.0));
        sinceProbe.start();
        // No operator here: a box would stop the run, so it is noted and closed.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "bench_gui: closed a box: %s\n", qPrintable(box->text()));
            ++boxes;
            box->reject();
        }
    });

    QObject::connect(window.driver(), &gui::Driver::monitor, [&](const QString& line) {
        if (line.contains(QLatin1String("<<INFO>>")) && line.contains(QLatin1String("init_done")) && !feeding) {
            rssBefore = residentMb();
            feeding = true;
            feed.start();
            sinceProbe.start();
            probe.start();
        }
        if (feeding) ++lines;
        if (line.contains(QLatin1String("bench: end of feed"))) {
            feeding = false;
            QTimer::singleShot(0, &app, [&] { QApplication::exit(0); });
        }
    });
    // A feeder that never finishes must not hang the run.
    QTimer::singleShot(static_cast<int>(seconds * 1000 + 60000), &app, [&] {
        std::fprintf(stderr, "bench_gui: the feed did not end\n");
        QApplication::exit(1);
    });

    const int rc = app.exec();
    probe.stop();
    const double rssAfter = residentMb();
    const double feedSeconds = static_cast<double>(feed.elapsed()) / 1000.0;
    window.close();
    if (rc != 0) return rc;

    if (units > 0) {
        // The table must have heard them all, or the figure says nothing.
        const int shown = window.unitsTab()->model().rowCount();
        if (shown != static_cast<int>(units)) {
            std::fprintf(stderr, "bench_gui: the Units tab shows %d units, not %ld\n", shown, units);
            return 1;
        }
    }
    std::printf("%s_median_ms%s %.3f\n", figure, suffix, percentile(lags, 0.5));
    std::printf("%s_p99_ms%s %.3f\n", figure, suffix, percentile(lags, 0.99));
    std::printf("%s_max_ms%s %.3f\n", figure, suffix, lags.empty() ? 0.0 : *std::max_element(lags.begin(), lags.end()));
    if (units == 0) std::printf("gui_rss_growth_mb%s %.3f\n", suffix, rssAfter - rssBefore);
    std::fprintf(stderr, "bench_gui: %ld lines in %.1f s, %zu probes, %d boxes\n", lines, feedSeconds, lags.size(),
                 boxes);
    return 0;
}
