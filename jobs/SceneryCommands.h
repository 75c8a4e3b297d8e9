// The scenery transfers SceneryDownload and SceneryUpload (registered by
// addSceneryCommands, Commands.h).
#pragma once

#include "json/jsonx.h"

namespace jobs::scenery {

// SceneryUpload: "data" must be an array of entry objects (empty clears the
// table); every entry is checked before anything is sent. Throws the
// parameter texts naming the first bad member ("data[3].hour").
void checkUpload(const jsonx::json& command);

}  // namespace jobs::scenery
