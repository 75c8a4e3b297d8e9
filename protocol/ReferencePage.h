// The protocol reference, varno-commands(7), made from the tables of this
// folder so that it always says what the driver accepts.
#pragma once

#include <string>
#include <vector>

namespace protocol {

// The page in man(7) markup. version goes into its title line; seeAlso
// names the pages its SEE ALSO section lists, as "varno(1)".
std::string referencePage(const std::string& version, const std::vector<std::string>& seeAlso);

}  // namespace protocol
