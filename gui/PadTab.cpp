#include "gui/PadTab.h"

namespace gui {

// Out of line, so the class has one home for its virtual table and moc code.
PadTab::~PadTab() = default;

}  // namespace gui
