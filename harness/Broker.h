// A real mosquitto broker for the bridge's tests and benchmark: on a free
// loopback port, with a generated configuration in its own temporary folder;
// stopped, restarted (with its saved sessions) and removed by its owner.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "harness/WatchedProgram.h"

namespace harness {

struct BrokerSettings {
    bool persistence = true;         // sessions and queued messages survive a restart
    std::string passwordFile;        // anonymous clients refused when set
    // A second, TLS listener with this certificate and key (PEM files).
    std::string tlsCert, tlsKey;
    // When set, that listener asks every client for a certificate from this CA.
    std::string tlsClientCa;
    // More lines for its configuration (a bridge to another broker, ...).
    std::string extraConfig;
};

// A new folder under $TMPDIR or /tmp, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& content, unsigned mode = 0600) const;

private:
    std::string path_;
};

// A loopback TCP port nobody listens on now.
int freePort();

// Runs a command (no shell, looked up on the PATH) to its end and returns
// its exit status (-1 when it could not be started or did not end in two
// minutes); what it wrote goes to the test's standard error.
int runProgram(const std::vector<std::string>& argv);

class Broker {
public:
    explicit Broker(BrokerSettings settings = {});
    ~Broker();

    int port() const { return port_; }
    int tlsPort() const { return tlsPort_; }
    // Starts it and waits until it listens (bounded); throws when it does not.
    void start();
    // SIGTERM and a bounded wait: it saves its sessions when persistence is on.
    void stop();
    bool running() const { return process_ != nullptr; }
    std::string log() const;

    static bool installed();
    static const char* program() { return "/usr/sbin/mosquitto"; }

private:
    BrokerSettings settings_;
    TempDir dir_;
    int port_;
    int tlsPort_ = 0;
    std::unique_ptr<WatchedProgram> process_;
    std::string pastLog_;
};

}  // namespace harness
