// The payloads of the events a channel and its jobs post to the main loop.
#pragma once

#include <string>

#include "json/jsonx.h"

namespace jobs {

// {"exception": text, "ch": number, "tm": now} plus "id" when id is not empty.
jsonx::json exceptionPayload(int channel, const std::string& text, const std::string& id);
// {"monitor": line, "ch": number, "tm": now}
jsonx::json monitorPayload(int channel, const std::string& line);
// {"progress": value, "ch": number, "tm": now} plus "id" when id is not empty.
jsonx::json progressPayload(int channel, int value, const std::string& id);

}  // namespace jobs
