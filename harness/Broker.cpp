#include "harness/Broker.h"

#include "client/ChildProcess.h"

#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>

namespace harness {

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/varno-bridge-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

void TempDir::write(const std::string& name, const std::string& content, unsigned mode) const {
    const std::string path = file(name);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) throw std::runtime_error("cannot write " + path);
    }
    ::chmod(path.c_str(), mode);
}

int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

int runProgram(const std::vector<std::string>& argv) {
    client::ChildOptions options;
    options.program = argv.at(0);
    options.args.assign(argv.begin() + 1, argv.end());
    options.searchPath = true;
    options.in = client::ChildStream::Null;
    // What it says goes to the test's log, on standard error.
    options.out = client::ChildStream::ToError;
    options.err = client::ChildStream::Inherit;
    try {
        return runToEnd(options, std::chrono::seconds(120)).code;
    } catch (const client::ChildError& e) {
        std::cerr << e.what() << "\n";
        return -1;
    }
}

bool Broker::installed() { return ::access(program(), X_OK) == 0; }

Broker::Broker(BrokerSettings settings) : settings_(std::move(settings)), port_(freePort()) {
    if (!settings_.tlsCert.empty()) tlsPort_ = freePort();
    // Small messages at once, as a broker for interactive use is set up.
    std::string config = "per_listener_settings false\nset_tcp_nodelay true\n";
    // Started as root, mosquitto would change to its own user and lose the test's private folder.
    const passwd* self = ::getpwuid(::geteuid());
    if (self) config += std::string("user ") + self->pw_name + "\n";
    config += "listener " + std::to_string(port_) + " 127.0.0.1\n";
    if (tlsPort_) {
        config += "listener " + std::to_string(tlsPort_) + " 127.0.0.1\n";
        config += "certfile " + settings_.tlsCert + "\nkeyfile " + settings_.tlsKey + "\n";
        if (!settings_.tlsClientCa.empty())
            config += "cafile " + settings_.tlsClientCa + "\nrequire_certificate true\n";
    }
    if (settings_.passwordFile.empty()) {
        config += "allow_anonymous true\n";
    } else {
        config += "allow_anonymous false\npassword_file " + settings_.passwordFile + "\n";
    }
    if (settings_.persistence) config += "persistence true\npersistence_location " + dir_.path() + "/\n";
    config += "log_dest stderr\nlog_type error\nlog_type warning\nlog_type notice\nlog_type information\nconnection_messages true\n";
    // Last: a bridge's section runs to the end of the file.
    config += settings_.extraConfig;
    dir_.write("mosquitto.conf", config, 0644);
}

Broker::~Broker() { stop(); }

void Broker::start() {
    if (process_) return;
    process_ = std::make_unique<WatchedProgram>(program(), std::vector<std::string>{"-c", dir_.file("mosquitto.conf")});
    // mosquitto says so once every listener is open.
    if (!process_->waitOutput("running", std::chrono::seconds(20))) {
        const std::string log = process_->output();
        process_.reset();
        throw std::runtime_error("mosquitto did not start:\n" + log);
    }
}

void Broker::stop() {
    if (!process_) return;
    process_->signal(SIGTERM);
    process_->waitExit(std::chrono::seconds(10));
    pastLog_ += process_->output();
    process_.reset();
}

std::string Broker::log() const { return pastLog_ + (process_ ? process_->output() : std::string()); }

}  // namespace harness
