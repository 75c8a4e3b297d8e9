#include "bridge/Options.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <stdexcept>

#include "bridge/Topics.h"
#include "common/VersionOption.h"

namespace bridge {

namespace {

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
        address.port = 8883;
    } else {
        throw std::invalid_argument("broker address " + url + ": expected mqtt://HOST:PORT or mqtts://HOST:PORT");
    }
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    std::string portText;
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
        const std::size_t colon = rest.find(':');
        address.host = rest.substr(0, colon);
        if (colon != std::string::npos) address.port = portNumber(rest.substr(colon + 1), url);
    }
    if (address.host.empty()) throw std::invalid_argument("broker address " + url + ": no host");
    for (const char c : address.host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-' || c == ':' || c == '_';
        if (!ok) throw std::invalid_argument("broker address " + url + ": the host has a character a host name has not");
    }
    return address;
}

ParsedCommandLine parseCommandLine(int argc, char** argv) {
    CLI::App app{
        "VarnoBridge runs VarnoTCU and publishes every TCU it drives to an MQTT broker: retained state,\n"
        "availability by last will, gauges, monitor lines and Home Assistant discovery; commands sent\n"
        "to <prefix>/<site>/<tcu>/cmd run on that TCU and are answered on <prefix>/<site>/<tcu>/reply/<id>.\n"
        "See VarnoBridge(1).",
        "VarnoBridge"};
    std::string broker;
    Options options;
    app.add_option("--broker", broker, "Broker address, mqtt://HOST:PORT or mqtts://HOST:PORT")->required();
    app.add_option("--site", options.site, "Name of this site, one topic level")->required();
    app.add_option("--prefix", options.prefix, "First topic levels (default varno)");
    app.add_option("--tls-ca", options.tlsCa, "CA certificate file (PEM) that the broker's certificate must chain to; turns TLS on")
        ->check(CLI::ExistingFile);
    app.add_option("--credentials", options.credentials,
                   "File with the broker user name (first line) and password (second line); mode 0600");
    app.add_option("--driver", options.driver, "The driver program (default: VarnoTCU beside VarnoBridge, else on PATH)");
    CLI::Option* hub = app.add_option("--hub", options.hub,
                                      "varnod's socket (default: varnod's own when it runs, else a driver of the bridge's own)");
    app.add_flag("--no-hub", options.noHub, "Start a driver of the bridge's own even when varnod runs")->excludes(hub);
    app.set_version_flag("--version", std::string("VarnoBridge ") + common::versionText());

    ParsedCommandLine result;
    try {
        app.parse(argc, argv);
        options.broker = parseBrokerAddress(broker);
        TopicBuilder check(options.prefix, options.site);  // throws on a bad prefix or site
        (void)check;
    } catch (const CLI::ParseError& e) {
        result.exitCode = app.exit(e) == 0 ? 0 : 2;
        return result;
    } catch (const std::invalid_argument& e) {
        std::cerr << "VarnoBridge: " << e.what() << "\nRun with --help for more information.\n";
        result.exitCode = 2;
        return result;
    }
    result.options = options;
    return result;
}

}  // namespace bridge
