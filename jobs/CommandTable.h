// The driver's command table: command name to handler. A handler takes the
// channel's job runner and the command object and normally only starts a job.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "jobs/JobRunner.h"
#include "json/jsonx.h"

namespace jobs {

using Handler = std::function<void(JobRunner&, const jsonx::json& command)>;
using CommandTable = std::unordered_map<std::string, Handler>;

// Every command of the host protocol, "quit" included: exactly the names of
// the protocol table (protocol/Commands.h). Built once; throws
// std::logic_error when the two differ.
const CommandTable& commandTable();

}  // namespace jobs
