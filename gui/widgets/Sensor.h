// A row of instruments fed by decoded radio frames: a reading gauge, a
// signal-strength gauge in dBm and a field counting the seconds since the
// last update. The row greys out after 100 seconds without an update.
#pragma once

#include <QObject>

#include "client/Readings.h"

class QLineEdit;
class QProgressBar;

namespace gui {

class Sensor : public QObject {
    Q_OBJECT
public:
    virtual void init(QProgressBar* gauge, QProgressBar* rssiGauge, QLineEdit* secondsField);
    virtual void setReading(int raw);
    virtual void setActive(bool on, bool clear);
    virtual int convert(int raw) = 0;
    void setRssi(int raw);
    void tick();

    int reading() const { return reading_; }
    int rssi() const { return rssi_; }
    int seconds() const { return seconds_; }

    // The range the signal gauges show, in dBm; rssiToDbm clamps to it.
    static constexpr int kMinDbm = client::kMinDbm;
    static constexpr int kMaxDbm = client::kMaxDbm;
    // Seconds without a frame after which a row greys out.
    static constexpr int kStaleSeconds = 100;

    // dBm for a raw signal strength (client::signalDbm).
    static int rssiToDbm(int raw) { return client::signalDbm(raw); }

protected:
    // The part of setActive that every row shares.
    void setActiveBase(bool on);
    void showReading();

    QProgressBar* gauge_ = nullptr;
    QProgressBar* rssiGauge_ = nullptr;
    QLineEdit* secondsField_ = nullptr;
    int reading_ = 0;
    int rssi_ = 0;
    int seconds_ = -1;
};

}  // namespace gui
