// The event identifier as the GUI holds it: parsed once from the text shared
// with the driver.
#pragma once

#include <QString>
#include <QUuid>

namespace gui {

const QUuid& eventIdentifier();

}  // namespace gui
