// The list of TCUs in the main window: one row per channel with its port,
// address, mode and state; choosing a row selects the TCU the window follows.
#pragma once

#include <QTableWidget>

#include "gui/TcuList.h"

namespace gui {

class TcuTable : public QTableWidget {
    Q_OBJECT
public:
    explicit TcuTable(QWidget* parent = nullptr);

    // Rows for list; the row of selected (a channel, -1: none) is selected.
    void showList(const TcuList& list, int selected);
    // The channel of a row, -1 when there is none.
    int channelAt(int row) const;
    int rowOf(int channel) const;
    void retranslate();

signals:
    // The operator chose another TCU.
    void channelChosen(int channel);

private:
    bool filling_ = false;
};

}  // namespace gui
