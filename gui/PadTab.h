// A tab of the main window as its own widget class: the window adds it and
// tells it about the driver client and the TCUs; the tab does its own work.
#pragma once

#include <QString>
#include <QWidget>

#include "gui/Incident.h"
#include "gui/TcuList.h"

namespace gui {

class Driver;

class PadTab : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    ~PadTab() override;

    // The tab's title (translated), with its mnemonic ("&Scenery").
    virtual QString title() const = 0;
    // The title as a sentence names the tab: without its mnemonic.
    QString plainTitle() const { return withoutMnemonic(title()); }
    // The current driver client (null while detached). A tab sends its
    // commands with Driver::request.
    virtual void driverChanged(Driver* driver) { (void)driver; }
    // The TCU list changed (a new list, a state, an address).
    virtual void tcusChanged(const TcuList& list) { (void)list; }
    // The TCU the window follows; null when there is none.
    virtual void tcuSelected(const TcuEntry* entry) { (void)entry; }
    // Work that closing the window would lose (edits not saved anywhere).
    virtual bool hasUnsavedWork() const { return false; }
    // F5: reads what the tab shows from the TCU again.
    virtual void readFromTcu() {}

    // A label's text without its mnemonic: "&&" stays as one "&".
    static QString withoutMnemonic(const QString& text);

signals:
    // Something the operator must read, for the window's box.
    void incident(const gui::Incident& incident);
    // title() reads differently now (a count in it).
    void titleChanged();
};

}  // namespace gui
