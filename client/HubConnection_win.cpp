// varnod serves a Linux site; on Windows no varnod runs, so a host always
// starts a driver of its own, and a hub that is named explicitly is refused
// with that reason.
#include "client/HubConnection.h"

#include "client/DriverError.h"

namespace client {

namespace {

[[noreturn]] void noHub(const std::string& path) {
    throw DriverError("cannot connect to varnod at " + path + ": varnod does not run on Windows");
}

}  // namespace

HubConnection::HubConnection(const std::string& path) : path_(path) {
    noHub(path_);
}

HubConnection::~HubConnection() = default;

std::size_t HubConnection::writeSome(const char*, std::size_t) {
    noHub(path_);
}

void HubConnection::write(const std::string&, Clock::time_point) {
    noHub(path_);
}

HubConnection::Read HubConnection::readSome(std::string&) {
    return Read::Ended;
}

DriverLink::Wake HubConnection::read(Clock::time_point, int, std::string&) {
    return Wake::Ended;
}

int HubConnection::finish(std::chrono::milliseconds) {
    return 0;
}

void HubConnection::close() {
    fd_ = -1;
}

std::unique_ptr<HubConnection> connectToHub(const std::optional<std::string>& path) {
    if (path) noHub(*path);
    return nullptr;
}

}  // namespace client
