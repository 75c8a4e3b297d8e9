// The two forms of the driver's results as varno prints them: words for a
// person, and the JSON of --json for a script, both saying the same.
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "client/DriverClient.h"
#include "client/Installation.h"
#include "json/jsonx.h"

namespace cli {

// getIP's and getMAC's results in client/Identity's forms, "10.1" and
// "01-02-03-04"; anything else as the JSON it is.
std::string addressText(const jsonx::json& ip);
std::string radioAddressText(const jsonx::json& mac);
// getMode's result: "R" or "D".
std::string modeText(bool rm);

// "2026-12-31 10:00:03 Thursday, 3 s ahead of this PC" for getRTC's clock
// object, compared with the PC's time now.
std::string clockText(const jsonx::json& clock, std::time_t now);
// {"time":"2026-12-31T10:00:03","dow":4,"offset_s":3}: the TCU's local
// time, its day of the week (1 Monday to 7 Sunday) and its clock minus the
// PC's in seconds (null for a clock that is no time).
jsonx::json clockJson(const jsonx::json& clock, std::time_t now);
// setRTC's "data" as "2026-12-31 10:00:03 Thursday".
std::string clockDataText(const jsonx::json& data);

// getFixed: a table of the 16 groups in percent ("off" for not fixed), and
// [{"group":1,"percent":null},{"group":2,"percent":40},...].
std::string fixedTable(const jsonx::json& values);
jsonx::json fixedJson(const jsonx::json& values);

// PCdownload: a group / watts table of the listing lines; lines of another
// form are shown as they came.
std::string programTable(const jsonx::json& lines);
// The same as [{"group":2,"watts":150}]; a line of another form as {"line":TEXT}.
jsonx::json programJson(const jsonx::json& lines);

// What a setting prints with --json once it succeeded: {"ok":true}.
jsonx::json okJson();

// The channels the driver opened, one a row, and the same as JSON with the
// identity in the forms above ("ip":"10.1","mac":"01-02-03-04").
std::string portsTable(const client::Installation& installation);
// Which driver answered, below the table: "driver: shared, varnod at PATH"
// or "driver: own, PROGRAM".
std::string driverLine(const client::DriverClient& driver);
jsonx::json portsJson(const client::Installation& installation);

}  // namespace cli
