// The subcommands of varno: each checks its arguments (before the driver
// starts) and returns its plan, the work to do with the driver, which runs
// the driver command and prints its result.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "cli/Monitor.h"
#include "cli/Session.h"
#include "cli/Units.h"

namespace cli {

Plan portsPlan();
Plan ipPlan();
Plan macPlan();
Plan modePlan();
Plan rtcGetPlan();
Plan rtcSetPlan(const std::string& when);
Plan restartPlan();
Plan rebootPlan();
Plan csGetPlan();
Plan csSetPlan(const std::string& text);
Plan fixedGetPlan();
Plan fixedSetPlan(const std::string& group, const std::string& percent);
Plan maxbrGetPlan();
Plan maxbrSetPlan(const std::string& percent);
Plan brPlan(const std::string& address, const std::string& value);
Plan debugPlan(const std::string& onOff);
Plan programDownloadPlan();
Plan programSetPlan(const std::string& group, const std::string& watts);
Plan programClearPlan();
Plan sceneryDownloadPlan(const std::string& file);  // empty: to standard output
Plan sceneryUploadPlan(const std::string& file);
// A "ch" in the command object picks the channel as --ch does.
Plan rawPlan(const std::string& json, GlobalOptions& options);
Plan monitorPlan(bool timestamps, bool decode, const std::string& file);
// seconds and quietAfter as given (empty: the defaults).
Plan unitsPlan(const std::string& seconds, bool sinceStart, const std::string& quietAfter, const GlobalOptions& options);

}  // namespace cli
