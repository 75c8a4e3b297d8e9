// The Units tab: every radio unit the selected TCU hears, as a sortable
// table (address, kind, value, signal strength, frames, first and last
// seen), quiet units greyed, filtered by kind and address, its count in the
// tab's title. Frames update the tables at once; the view follows at most
// four times a second, so that a flood of frames does not stall the window.
// A double-click on a sensor follows it on the instruments; the rows shown
// export to CSV.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

#include "client/SiteUnits.h"
#include "gui/PadTab.h"
#include "gui/monitor/FrameDecoder.h"
#include "gui/units/UnitsFilter.h"
#include "gui/units/UnitsModel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace gui {

class UnitsTab : public PadTab {
    Q_OBJECT
public:
    explicit UnitsTab(QWidget* parent = nullptr);

    // "&Units (37)": the selected TCU's units.
    QString title() const override;
    void tcuSelected(const TcuEntry* entry) override;

    // One frame of the TCU on channel, as the monitor decoded it.
    void hear(int channel, const gui::FrameRecord& record);
    // One of the driver's information events (the "info" object), which
    // tell its runs and its TCUs apart: each TCU's table stays with it when
    // a new run of the driver numbers the channels afresh.
    void driverEvent(const QJsonObject& info);
    // Unheard this long, a unit is quiet (default 120 s).
    void setQuietAfter(std::chrono::seconds quietAfter);
    // The view brought up to date now, as the batching timer does.
    void refreshNow();
    // The rows shown (filtered, in their order) as CSV; false with the
    // reason in error when the file could not be written.
    bool exportCsv(const QString& path, QString* error) const;
    // Where the export asks for a file; tests give their own.
    using FileChooser = std::function<QString(const QString& proposed)>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    // The clock frames are stamped and quiet is judged with; tests set it.
    void setClock(std::function<client::WallClock::time_point()> now) { now_ = std::move(now); }

    const client::SiteUnits& units() const { return site_; }
    UnitsModel& model() { return model_; }
    UnitsFilter& filter() { return filter_; }
    QTableView* view() const { return view_; }
    QComboBox* kindBox() const { return kindBox_; }
    QLineEdit* addressEdit() const { return addressEdit_; }
    QPushButton* exportButton() const { return exportButton_; }
    QLabel* footLabel() const { return foot_; }
    // The view's updates so far (each at most every kRefreshMs).
    int refreshes() const { return refreshes_; }
    static constexpr int kRefreshMs = 250;

signals:
    // The operator chose a sensor: the second identifier to follow it by.
    void sensorChosen(int second);
    // A line for the monitor log (a table that is full).
    void monitorNote(const QString& text, int channel);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void markDirty();
    void chooseRow(const QModelIndex& index);
    void exportChosen();
    void readFilter();
    void retranslate();
    const client::UnitTable* table() const { return channel_ >= 0 ? site_.find(channel_) : nullptr; }

    client::SiteUnits site_;
    UnitsModel model_;
    UnitsFilter filter_;
    QTableView* view_;
    QLabel* kindLabel_;
    QComboBox* kindBox_;
    QLabel* addressLabel_;
    QLineEdit* addressEdit_;
    QPushButton* exportButton_;
    QLabel* foot_;
    QTimer batch_;
    QTimer tick_;
    int channel_ = -1;
    QString tcuTitle_;
    int count_ = 0;  // the title's count
    int refreshes_ = 0;
    FileChooser chooseFile_;
    std::function<client::WallClock::time_point()> now_;
};

}  // namespace gui
