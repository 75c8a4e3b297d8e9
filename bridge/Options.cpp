/*
 * Turns the command line, and the settings file it may name, into one checked set of options. The
 * file's entries are rewritten as command-line options and placed ahead of the real arguments, so
 * a single parser applies the same required, existing-file and exclusion rules to both. The broker
 * address is then split into host, port and TLS, and the rules that span several options are
 * checked last. Bad input ends as a message and an exit code in the result rather than as an
 * exception.
 */
#include "bridge/Options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "bridge/ConfigFile.h"
#include "bridge/Topics.h"
#include "common/ErrorLine.h"
#include "common/VersionOption.h"

namespace bridge {

namespace {

// The digit test comes before std::stoi, which would otherwise accept a sign, leading spaces or
// trailing text. Five digits at most keep the number within int: "99999" converts and then fails
// the range, while "00080" passes as 80.
int portNumber(const std::string& text, const std::string& url) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        throw std::invalid_argument("broker address " + url + ": the port must be a number 1 to 65535");
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        throw std::invalid_argument("broker address " + url + ": the port must be a number 1 to 65535");
    return port;
}

}  // namespace

BrokerAddress parseBrokerAddress(const std::string& url) {
    BrokerAddress address;
    std::string rest;
    if (url.rfind("mqtt://", 0) == 0) {
        rest = url.substr(7);
    } else if (url.rfind("mqtts://", 0) == 0) {
        rest = url.substr(8);
        address.tls = true;
        // Stands unless the address names a port of its own further down.
        address.port = 8883;
    } else {
        throw std::invalid_argument("broker address " + url + ": expected mqtt://HOST:PORT or mqtts://HOST:PORT");
    }
    // One trailing slash is tolerated. A longer path stays in the text and fails the port or the
    // host check.
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string portText;
    // Brackets keep the colons of an IPv6 host apart from the one before the port: "[::1]:1883"
    // gives host "::1" and port text "1883".
    if (!rest.empty() && rest.front() == '[') {
        const std::size_t close = rest.find(']');
        if (close == std::string::npos) throw std::invalid_argument("broker address " + url + ": no ']' after the IPv6 host");
        address.host = rest.substr(1, close - 1);
        const std::string after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') throw std::invalid_argument("broker address " + url + ": expected ':' after ']'");
            portText = after.substr(1);
            address.port = portNumber(portText, url);
        }
    } else {
        // The first colon ends the host, so an IPv6 address without brackets is refused: "fe80::1"
        // leaves ":1" as the port. With no colon, substr takes the whole rest and the port keeps
        // its default.
        const std::size_t colon = rest.find(':');
        address.host = rest.substr(0, colon);
        if (colon != std::string::npos) address.port = portNumber(rest.substr(colon + 1), url);
    }
    if (address.host.empty()) throw std::invalid_argument("broker address " + url + ": no host");
    // The colon is allowed for bracketed IPv6 hosts. Characters such as "/", "@" and "%" are
    // refused, which rules out paths, user names and zone suffixes here.
    for (const char c : address.host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '_';
        if (!ok) throw std::invalid_argument("broker address " + url + ": the host has a character a host name has not");
    }
    return address;
}

namespace {

// The file named by --config FILE or --config=FILE, if any; throws
// std::invalid_argument when it is named twice or without a file.
std::optional<std::string> configFileOf(const std::vector<std::string>& args) {
    std::optional<std::string> file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::optional<std::string> named;
        if (args[i] == "--config") {
            if (i + 1 >= args.size()) throw std::invalid_argument("--config needs a file name");
            // Advancing i consumes the file name, so it is not examined as an option itself.
            named = args[++i];
        } else if (args[i].rfind("--config=", 0) == 0) {
            named = args[i].substr(9);
        }
        if (!named) continue;
        if (file) throw std::invalid_argument("--config is given twice");
        file = named;
    }
    return file;
}

// Matches both spellings, "--site x" and "--site=x". The "=" is part of the comparison so that a
// longer option beginning with the same letters does not count.
bool givenOnCommandLine(const std::vector<std::string>& args, const std::string& option) {
    for (const std::string& a : args)
        if (a == option || a.rfind(option + "=", 0) == 0) return true;
    return false;
}

// The file's settings as options, ahead of the command line's own, leaving
// out those the command line gives itself.
std::vector<std::string> settingsAsOptions(CLI::App& app, const std::string& file,
                                           const std::vector<std::string>& commandLine) {
    std::vector<std::string> out;
    for (const ConfigEntry& entry : readConfigFile(file)) {
        const std::string where = file + ":" + std::to_string(entry.line) + ": ";
        const std::string option = "--" + entry.name;
        // The parser's own option table decides which names exist, so the options must be
        // registered before this runs. The three excluded names are command-line matters: a file
        // cannot name another file.
        const CLI::Option* known = app.get_option_no_throw(option);
        if (!known || entry.name == "help" || entry.name == "version" || entry.name == "config")
            throw std::invalid_argument(where + "unknown setting \"" + entry.name +
                                        "\"; the settings are the long options without \"--\" (broker, site, "
                                        "prefix, tls-ca, tls-cert, tls-key, credentials, driver, hub, no-hub, ha-units)");
        // Tested after the name but before the value, so an unknown name fails even so, while an
        // empty or wrong value is ignored when the command line gives that option.
        if (givenOnCommandLine(commandLine, option)) continue;
        if (entry.value.empty()) throw std::invalid_argument(where + "\"" + entry.name + "\" has no value");
        // CLI11 reports a minimum of zero values for a flag, which tells switches from options
        // that take a value.
        if (known->get_expected_min() == 0) {
            // A switch (no-hub, ha-units): on with true, left off with false.
            if (entry.value == "true") out.push_back(option);
            else if (entry.value != "false")
                throw std::invalid_argument(where + "\"" + entry.name + "\" is true or false, not \"" + entry.value + "\"");
            continue;
        }
        out.push_back(option);
        out.push_back(entry.value);
    }
    return out;
}

}  // namespace

// The options reach the result once every check has passed; on the other paths the exit code is
// set and the result is returned without them.
ParsedCommandLine parseCommandLine(int argc, char** argv) {
    CLI::App app{
        "VarnoBridge runs VarnoTCU and publishes every TCU it drives to an MQTT broker: retained state and\n"
        "availability, gauges, monitor lines and Home Assistant discovery; commands sent to\n"
        "<prefix>/<site>/<tcu>/cmd run on that TCU and are answered on <prefix>/<site>/<tcu>/reply/<id>.\n"
        "See VarnoBridge(1).",
        "VarnoBridge"};
    std::string broker;
    Options options;
    // The file has already been found by configFileOf() when the parser runs; registering the
    // option here lets the parser accept it and records the name.
    app.add_option("--config", options.config,
                   "File of settings, one \"name = value\" a line (the long option names); the command line wins");
    app.add_option("--broker", broker, "Broker address, mqtt://HOST:PORT or mqtts://HOST:PORT")->required();
    app.add_option("--site", options.site, "Name of this site, one topic level")->required();
    app.add_option("--prefix", options.prefix, "First topic levels (default varno)");
    app.add_option("--tls-ca", options.tlsCa, "CA certificate file (PEM) that the broker's certificate must chain to; turns TLS on")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-cert", options.tlsCert, "Client certificate file (PEM) for a broker that asks for one; with --tls-key")
        ->check(CLI::ExistingFile);
    app.add_option("--tls-key", options.tlsKey, "The client certificate's private key (PEM, not encrypted)")
        ->check(CLI::ExistingFile);
    app.add_option("--credentials", options.credentials,
                   "File with the broker user name (first line) and password (second line); mode 0600");
    app.add_option("--driver", options.driver, "The driver program (default: VarnoTCU beside VarnoBridge, else on PATH)");
    CLI::Option* hub = app.add_option("--hub", options.hub,
                                      "varnod's socket (default: varnod's own when it runs, else a driver of the bridge's own)");
    app.add_flag("--no-hub", options.noHub, "Start a driver of the bridge's own even when varnod runs")->excludes(hub);
    app.add_flag("--ha-units", options.haUnits,
                 "Home Assistant sensors for every radio unit a TCU hears (signal strength, last seen), removed again "
                 "when the unit leaves the table");
    app.set_version_flag("--version", std::string("VarnoBridge ") + common::versionText());

    ParsedCommandLine result;
    try {
        // The program name is dropped because CLI11's vector overload expects arguments alone.
        // With argc 0 the range is empty.
        const std::vector<std::string> commandLine(argv + (argc > 0 ? 1 : 0), argv + argc);
        std::vector<std::string> args;
        if (const std::optional<std::string> file = configFileOf(commandLine)) {
            try {
                // Reading the file can fail with std::runtime_error, which the outer handlers do
                // not catch; it is rethrown as the type they do. The std::invalid_argument of a
                // bad setting passes through unchanged.
                args = settingsAsOptions(app, *file, commandLine);
            } catch (const std::runtime_error& e) {
                throw std::invalid_argument(e.what());
            }
        }
        // Joined before parsing, so a broker or site given in the file satisfies the parser's
        // required options.
        args.insert(args.end(), commandLine.begin(), commandLine.end());
        // CLI11 takes a vector last argument first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
        options.broker = parseBrokerAddress(broker);
        // The two differ in emptiness exactly when one is given without the other; both or neither
        // is accepted.
        if (options.tlsCert.empty() != options.tlsKey.empty())
            throw std::invalid_argument("--tls-cert and --tls-key go together: the certificate and its private key");
        TopicBuilder check(options.prefix, options.site);  // throws on a bad prefix or site
        (void)check;
    } catch (const CLI::ParseError& e) {
        // CLI11 throws for --help and --version too, and exit() prints their text and returns 0.
        // Its various codes for real errors are folded into 2, the code used below.
        result.exitCode = app.exit(e) == 0 ? 0 : 2;
        return result;
    } catch (const std::invalid_argument& e) {
        common::ErrorLine() << "VarnoBridge: " << e.what() << "\nRun with --help for more information.\n";
        result.exitCode = 2;
        return result;
    }
    result.options = options;
    return result;
}

}  // namespace bridge
