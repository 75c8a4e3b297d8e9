// The event identifier as the GUI holds it: parsed once from the text shared
// with the driver.
#pragma once

#include <QString>
#include <QUuid>

namespace gui {

const QUuid& eventIdentifier();
// The identifier's text as QUuid writes it (braces included); the client's own
// errors carry it as their id.
QString eventIdentifierString();

}  // namespace gui
