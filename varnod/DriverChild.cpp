#include "varnod/DriverChild.h"

#include "varnod/Journal.h"

namespace varnod {

DriverChild::DriverChild(const std::string& program, const std::vector<std::string>& args)
    : client::PolledDriver(program, args, client::MessageSplitter::Form::Raw,
                           [](const std::string& line) { varnod::tell(line); }) {}

}  // namespace varnod
