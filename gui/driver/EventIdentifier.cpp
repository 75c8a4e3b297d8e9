/*
 * Parses the shared identifier text on the first call and keeps the result.
 */
#include "gui/driver/EventIdentifier.h"

#include "common/EventId.h"

namespace gui {

const QUuid& eventIdentifier() {
    static const QUuid id(QString::fromLatin1(common::kEventIdText));
    return id;
}

}  // namespace gui
