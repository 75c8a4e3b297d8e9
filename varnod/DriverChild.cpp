#include "varnod/DriverChild.h"

#include <iostream>

namespace varnod {

DriverChild::DriverChild(const std::string& program, const std::vector<std::string>& args)
    : client::PolledDriver(program, args, client::MessageSplitter::Form::Raw,
                           [](const std::string& line) { std::cerr << "varnod: " << line << "\n"; }) {}

}  // namespace varnod
