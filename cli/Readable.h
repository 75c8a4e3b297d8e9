// The readable forms of the driver's results, as varno prints them without
// --json.
#pragma once

#include <ctime>
#include <string>

#include "client/Installation.h"
#include "json/jsonx.h"

namespace cli {

// "10.1"
std::string addressText(const jsonx::json& ip);
// "01-02-03-04", as the TCU writes its radio address.
std::string radioAddressText(const jsonx::json& mac);
// getMode's result: "R" or "D".
std::string modeText(bool rm);

// "2026-12-31 10:00:03 Thursday, 3 s ahead of this PC" for getRTC's clock
// object, compared with the PC's time now.
std::string clockText(const jsonx::json& clock, std::time_t now);
// setRTC's "data" as "2026-12-31 10:00:03 Thursday".
std::string clockDataText(const jsonx::json& data);

// getFixed: a table of the 16 groups in percent ("off" for not fixed).
std::string fixedTable(const jsonx::json& values);

// PCdownload: a group / watts table of the listing lines; lines of another
// form are shown as they came.
std::string programTable(const jsonx::json& lines);

// The channels the driver opened, one a row, and the same as JSON.
std::string portsTable(const client::Installation& installation);
jsonx::json portsJson(const client::Installation& installation);

}  // namespace cli
