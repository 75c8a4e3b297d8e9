/*
 * Lists the socket paths to try, the system's even when the environment gives no user path.
 */
#include "client/HubPath.h"

#include <cstdlib>

namespace client {

std::string userHubPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // An empty variable counts as unset, which also keeps back() below off an empty string.
    if (!runtime || !*runtime) return {};
    std::string path = runtime;
    if (path.back() != '/') path += '/';
    return path + "varno/varnod.sock";
}

std::vector<std::string> hubPaths() {
    std::vector<std::string> paths;
    const std::string user = userHubPath();
    if (!user.empty()) paths.push_back(user);
    paths.push_back(kSystemHubPath);
    return paths;
}

}  // namespace client
