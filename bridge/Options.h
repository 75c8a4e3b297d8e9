// The bridge's command line: what it is given and how a broker address reads.
#pragma once

#include <optional>
#include <string>

namespace bridge {

struct BrokerAddress {
    std::string host;
    int port = 1883;
    bool tls = false;  // mqtts://
};

// "mqtt://HOST[:PORT]" (default port 1883) or "mqtts://HOST[:PORT]" (TLS,
// default 8883); an IPv6 host in brackets. Throws std::invalid_argument.
BrokerAddress parseBrokerAddress(const std::string& url);

struct Options {
    BrokerAddress broker;
    std::string site;
    std::string prefix = "varno";
    std::string tlsCa;        // CA file; its presence turns TLS on
    std::string tlsCert;      // client certificate (PEM), with tlsKey; turns TLS on
    std::string tlsKey;
    std::string credentials;  // file with user name and password
    std::string driver;       // the driver program; empty: found as VarnoPad finds it
    std::string hub;          // --hub: varnod's socket; empty: varnod's when one runs
    bool noHub = false;       // --no-hub: a driver of its own even when varnod runs
    bool haUnits = false;     // --ha-units: Home Assistant sensors for every radio unit
    std::string config;       // the configuration file the settings came from, if any
    bool useTls() const { return broker.tls || !tlsCa.empty() || !tlsCert.empty(); }
};

// The outcome of parsing: options to run with, or an exit code with the text
// already printed (--help, --version: 0; a usage error: 2). --config FILE
// reads settings from FILE (see ConfigFile.h); an option on the command line
// wins over the same setting in the file.
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitCode = 0;
};

ParsedCommandLine parseCommandLine(int argc, char** argv);

}  // namespace bridge
