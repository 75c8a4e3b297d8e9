// The files that ship beside the programs: the udev rule (read and applied
// to device events by a model of udev), the man-page option reader that the
// man_options tests use, the changelog and the copyright file.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>

#include "ManPage.h"
#include "ConsoleProgram.h"
#include "harness/WatchedProgram.h"
#include "UdevRules.h"

namespace {

using packaging::UdevDevice;
using packaging::UdevResult;
using Options = std::set<std::string>;

std::string sourceFile(const std::string& relative) {
    const std::string path = std::string(VARNO_SOURCE_DIR) + "/" + relative;
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- man pages and usage texts

TEST(ManPageOptions, ReadFromTheTagLinesOfTheOptionsSection) {
    const std::string page =
        ".SH SYNOPSIS\n.B prog\n\\fB\\-z\\fR\n"  // not in OPTIONS: ignored
        ".SH OPTIONS\n"
        ".TP\n\\fB\\-c\\fR \\fIname\\fR\nText mentioning \\-q, which is no tag.\n"
        ".TP\n\\fB\\-p\\fR, \\fB\\-\\-port\\fR=\\fIPORT\\fR\nPort.\n"
        ".TP\n.B \\-\\-version\nVersion.\n"
        ".TP\n\\fB\\-m\\fR \\fBR\\fR|\\fBD\\fR\nMode \\- with a dash.\n"
        ".TQ\n\\fB\\-M\\fR\n"
        ".SH \"EXIT STATUS\"\n.TP\n\\fB\\-9\\fR\n";
    EXPECT_EQ(packaging::manOptions(page), (Options{"-c", "-p", "--port", "--version", "-m", "-M"}));
    EXPECT_EQ(packaging::manSections(page), (std::vector<std::string>{"SYNOPSIS", "OPTIONS", "EXIT STATUS"}));
}

TEST(ManPageOptions, ReadFromTheUsageTextsOfEveryStyle) {
    struct Case {
        const char* name;
        std::string help;
        Options expected;
    };
    const Case cases[] = {
        {"driver", "Usage: VarnoTCU\n\t-c <Configuration name> .. Use\n\t-h ....... Print\n\t--version ... V\n",
         {"-c", "-h", "--version"}},
        {"simulator", "Usage: s [options]\n  -r A-B-C-D  radio (default 01-02-03-04);\n              each -x not\n",
         {"-r"}},
        {"comma lists", "Options:\n  -h,--help   Print\n  -p, --port TEXT  Port\n  --json\n", {"-h", "--help", "-p", "--port", "--json"}},
        {"prose is not a list", "Use -x to ... and --y.\nSUBCOMMANDS:\n  getRTC  Read -z\n", {}},
        {"wrapped description", "  -c,--channel INT  channel,\n                    -1 for the default one\n", {"-c", "--channel"}},
    };
    for (const Case& c : cases) EXPECT_EQ(packaging::helpOptions(c.help), c.expected) << c.name;
}

// Every page's SEE ALSO names every other page that ships (those made at
// build time too), so that a reader of one finds the rest.
TEST(ManPages, SeeAlsoNamesEveryOtherPage) {
    const std::filesystem::path folder = std::filesystem::path(VARNO_SOURCE_DIR) / "man";
    // "varno.1" -> "varno(1)"; empty for a file that is no page.
    auto pageName = [](const std::string& file) {
        const std::size_t dot = file.rfind('.');
        if (dot == std::string::npos || dot + 1 >= file.size() || !std::isdigit(static_cast<unsigned char>(file[dot + 1])))
            return std::string();
        return file.substr(0, dot) + "(" + file.substr(dot + 1) + ")";
    };
    std::map<std::string, std::string> pages;  // "varno(1)" -> its text
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string file = entry.path().filename().string();
        if (!pageName(file).empty()) pages[pageName(file)] = sourceFile("man/" + file);
    }
    ASSERT_GE(pages.size(), 5u);
    std::set<std::string> shipped;
    for (const auto& page : pages) shipped.insert(page.first);
#ifdef VARNO_GENERATED_PAGES
    shipped.insert(pageName(VARNO_GENERATED_PAGES));
#endif
    for (const auto& [name, text] : pages) {
        const std::set<std::string> named = packaging::seeAlso(text);
        for (const std::string& other : shipped) {
            if (other == name) continue;
            EXPECT_TRUE(named.count(other)) << name << " does not name " << other;
        }
        EXPECT_FALSE(named.count(name)) << name << " names itself";
    }
}

TEST(ManPageOptions, SeeAlsoReadsEveryReference) {
    const std::string page =
        ".SH NAME\nx \\- see VarnoPad(1)\n.SH \"SEE ALSO\"\n.BR VarnoTCU (1),\n.BR varno\\-commands (7),\n"
        "\\fBudev\\fR(7)\n.SH AUTHOR\n.BR later (1)\n";
    EXPECT_EQ(packaging::seeAlso(page), (Options{"VarnoTCU(1)", "varno-commands(7)", "udev(7)"}));
}

#ifdef VARNO_CLI
// The completion script asks the built varno, as the installed one asks
// the installed varno; each row is the line typed so far and what the
// shell then offers.
TEST(BashCompletion, OffersWhatTheCommandTableHas) {
    struct Case {
        std::string line;   // after "varno "; a trailing blank starts a new word
        std::vector<std::string> offered;
        bool files;         // file names are offered besides
    };
    const std::vector<Case> cases{
        {"sc", {"scenery"}, false},
        {"scenery ", {"download", "upload"}, false},
        {"rtc ", {"get", "set"}, false},
        {"rtc set ", {"now"}, false},
        {"debug ", {"on", "off"}, false},
        {"--ch 2 debug o", {"on", "off"}, false},
        {"fixed set 3 ", {"off"}, false},
        {"--js", {"--json"}, false},
        {"monitor --d", {"--decode", "--driver"}, false},
        {"scenery download -o ", {}, true},
        {"scenery upload ", {}, true},
        {"--port ", {}, true},
        {"--tcu ", {}, false},
        {"frobnicate ", {}, false},
    };
    const std::string script = std::string(VARNO_SOURCE_DIR) + "/packaging/varno.bash-completion";
    for (const Case& c : cases) {
        SCOPED_TRACE("varno " + c.line);
        // In an empty folder, so that file names show only as the marker.
        const std::string program =
            "cd \"$(mktemp -d)\" && touch a_file && source \"$1\" && read -ra COMP_WORDS <<< \"varno $3\" && "
            "[[ \"$3\" != *' ' ]] || COMP_WORDS+=(''); COMP_WORDS[0]=\"$2\"; COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
            "_varno; printf '%s\\n' \"${COMPREPLY[@]}\"; rm -r \"$PWD\"";
        const harness::Finished run =
            harness::runToEnd(packaging::consoleProgram("/bin/bash", {"-c", program, "bash", script, VARNO_CLI, c.line}),
                              std::chrono::seconds(20));
        ASSERT_EQ(run.code, 0) << run.err;
        std::vector<std::string> offered;
        bool files = false;
        std::istringstream lines(run.out);
        for (std::string word; std::getline(lines, word);) {
            if (word == "a_file") files = true;
            else if (!word.empty()) offered.push_back(word);
        }
        EXPECT_EQ(offered, c.offered) << run.out;
        EXPECT_EQ(files, c.files) << run.out;
    }
}
#endif

// ---- the udev rule

const std::string kRuleFile = "packaging/60-varno.rules";

// One port of a USB-to-serial bridge as udev sees its tty: driver is the
// kernel driver of the usb-serial port and of its USB interface (cp210x for
// a CP210x, whatever ids its maker programmed), ports the bridge's number
// of interfaces, one per port; usbPath what path_id reports.
struct Bridge {
    std::string vendor = "10c4";
    std::string product = "ea60";
    std::string serial;
    std::string interfaceNumber = "00";
    int ports = 1;
    std::string driver = "cp210x";
    std::string usbPath = "pci-0000:00:14.0-usb-0:1:1.0";
};

UdevDevice serialPort(const Bridge& b) {
    UdevDevice d;
    d.subsystem = "tty";
    d.kernel = "ttyUSB0";
    // tty -> usb-serial port -> interface -> USB device -> hub
    d.parents = {{{"port_number", "0"}},
                 {{"bInterfaceNumber", b.interfaceNumber}},
                 {{"idVendor", b.vendor}, {"idProduct", b.product}, {"serial", b.serial}, {"bDeviceClass", "00"},
                  {"bNumInterfaces", " " + std::to_string(b.ports)}},  // the kernel writes "%2d"
                 {{"idVendor", "1d6b"}, {"idProduct", "0002"}, {"serial", "0000:00:14.0"}, {"bDeviceClass", "09"},
                  {"bNumInterfaces", " 1"}}};
    d.drivers = {b.driver, b.driver, "usb", "usb"};
    d.usbId = {{"ID_VENDOR_ID", b.vendor}, {"ID_MODEL_ID", b.product}, {"ID_USB_INTERFACE_NUM", b.interfaceNumber}};
    if (!b.serial.empty()) d.usbId["ID_SERIAL_SHORT"] = b.serial;
    if (!b.usbPath.empty()) d.pathId = {{"ID_PATH", b.usbPath}, {"ID_PATH_TAG", "x"}};
    return d;
}

UdevResult apply(const UdevDevice& device) {
    return packaging::applyUdevRules(packaging::parseUdevRules(sourceFile(kRuleFile)), device);
}

// Every port the cp210x driver serves, whatever its ids, goes to dialout and
// gets one stable name: after its serial number, or after its USB path when
// the serial number is missing or the factory's default ("0001").
TEST(UdevRule, GivesEveryCp210xPortToDialoutWithAStableName) {
    struct Case {
        const char* name;
        Bridge bridge;
        std::vector<std::string> links;
    };
    auto bridge = [](std::string product, std::string serial, int ports = 1, std::string interfaceNumber = "00",
                     std::string vendor = "10c4") {
        Bridge b;
        b.vendor = std::move(vendor);
        b.product = std::move(product);
        b.serial = std::move(serial);
        b.ports = ports;
        b.interfaceNumber = std::move(interfaceNumber);
        return b;
    };
    Bridge elsewhere = bridge("ea60", "0001");
    elsewhere.usbPath = "pci-0000:00:14.0-usb-0:2:1.0";
    Bridge secondPort = bridge("ea70", "0001", 2, "01");
    secondPort.usbPath = "pci-0000:00:14.0-usb-0:3:1.1";
    Bridge noPath = bridge("ea60", "");
    noPath.usbPath.clear();
    const Case cases[] = {
        {"single port, own serial", bridge("ea60", "A1B2C3"), {"varno/tcu-A1B2C3"}},
        {"CP2102N", bridge("ea63", "f03b2c8e9a55ec11"), {"varno/tcu-f03b2c8e9a55ec11"}},
        {"two ports, own serial", bridge("ea70", "D4E5", 2, "01"), {"varno/tcu-D4E5-01"}},
        {"four ports, own serial", bridge("ea71", "D4E6", 4, "03"), {"varno/tcu-D4E6-03"}},
        {"ids the vendor programmed", bridge("8a2a", "LUM0042", 1, "00", "1234"), {"varno/tcu-LUM0042"}},
        {"factory serial", bridge("ea60", "0001"), {"varno/by-path/pci-0000:00:14.0-usb-0:1:1.0"}},
        {"factory serial, other socket", elsewhere, {"varno/by-path/pci-0000:00:14.0-usb-0:2:1.0"}},
        {"factory serial, second port", secondPort, {"varno/by-path/pci-0000:00:14.0-usb-0:3:1.1"}},
        {"no serial", bridge("ea60", ""), {"varno/by-path/pci-0000:00:14.0-usb-0:1:1.0"}},
        {"no serial and no path", noPath, {}},
    };
    for (const Case& c : cases) {
        const UdevResult r = apply(serialPort(c.bridge));
        EXPECT_EQ(r.group, "dialout") << c.name;
        EXPECT_EQ(r.mode, "0660") << c.name;
        EXPECT_EQ(r.symlinks, c.links) << c.name;
    }
}

TEST(UdevRule, TwoBridgesWithTheFactorySerialGetTwoNames) {
    Bridge first;
    first.serial = "0001";
    Bridge second = first;
    second.usbPath = "pci-0000:00:14.0-usb-0:4:1.0";
    const UdevResult a = apply(serialPort(first));
    const UdevResult b = apply(serialPort(second));
    ASSERT_EQ(a.symlinks.size(), 1u);
    ASSERT_EQ(b.symlinks.size(), 1u);
    EXPECT_NE(a.symlinks[0], b.symlinks[0]);
}

TEST(UdevRule, LeavesEveryOtherDeviceAlone) {
    struct Case {
        const char* name;
        UdevDevice device;
    };
    Bridge ftdi;
    ftdi.vendor = "0403";
    ftdi.product = "6001";
    ftdi.serial = "A1";
    ftdi.driver = "ftdi_sio";
    // Silicon Labs' ids on a device that another driver serves (a USB
    // modem-class port): the ids alone do not make a CP210x.
    Bridge cdc;
    cdc.product = "ea60";
    cdc.serial = "0001";
    cdc.driver = "cdc_acm";
    Bridge ours;
    ours.serial = "0001";
    UdevDevice removed = serialPort(ours);
    removed.action = "remove";
    UdevDevice usbNode = serialPort(ours);
    usbNode.subsystem = "usb";
    const Case cases[] = {
        {"FTDI bridge", serialPort(ftdi)},
        {"CP210x ids, another driver", serialPort(cdc)},
        {"removal", removed},
        {"not a tty", usbNode},
        {"no USB ancestors", UdevDevice{"add", "tty", "ttyS0", {}, {}, {}, {}}},
    };
    for (const Case& c : cases) {
        const UdevResult r = apply(c.device);
        EXPECT_EQ(r.group, "") << c.name;
        EXPECT_EQ(r.mode, "") << c.name;
        EXPECT_TRUE(r.symlinks.empty()) << c.name;
    }
}

// The ports are told by their kernel driver, never by vendor or product ids.
TEST(UdevRule, MatchesTheKernelDriverNotTheProductIds) {
    bool driverMatched = false;
    for (const packaging::UdevRule& rule : packaging::parseUdevRules(sourceFile(kRuleFile))) {
        for (const packaging::UdevItem& item : rule.items) {
            EXPECT_FALSE(item.key == "ATTRS" && (item.attr == "idVendor" || item.attr == "idProduct"))
                << "line " << rule.line;
            if (item.key == "DRIVERS" && item.op == "==" && item.value == "cp210x")
                driverMatched = true;
        }
    }
    EXPECT_TRUE(driverMatched);
}

// The model itself: ATTRS and DRIVERS of one rule hold on one ancestor.
TEST(UdevRuleModel, AttributesAndDriverMustMeetOnOneAncestor) {
    const auto rules = packaging::parseUdevRules(
        "DRIVERS==\"cp210x\", ATTRS{bInterfaceNumber}==\"00\", ENV{SAME}=\"1\"\n"
        "DRIVERS==\"cp210x\", ATTRS{idVendor}==\"10c4\", ENV{SPLIT}=\"1\"\n");
    Bridge b;
    const UdevResult r = packaging::applyUdevRules(rules, serialPort(b));
    EXPECT_EQ(r.env.count("SAME"), 1u);
    EXPECT_EQ(r.env.count("SPLIT"), 0u) << "the ids sit on the USB device, the driver on its interface";
}

TEST(UdevRuleReader, RejectsWhatUdevWouldNotRead) {
    const char* bad[] = {
        "FOO==\"x\"",                            // unknown key
        "GROUP==\"dialout\"",                    // GROUP only assigns
        "ATTRS{idVendor}=\"10c4\"",             // ATTRS only matches
        "SUBSYSTEM==tty",                        // value without quotes
        "SUBSYSTEM==\"tty\" GROUP=\"dialout\"",  // no comma
        "SUBSYSTEM==\"tty\",",                   // comma at the end
        "ATTRS==\"x\"",                          // ATTRS needs {attribute}
        "MODE+=\"0660\"",                        // MODE takes = or :=
        "GOTO=\"nowhere\"",                      // no such LABEL
        "SUBSYSTEM==\"tty\", \\",                // continued past the end
    };
    for (const char* line : bad) EXPECT_THROW(packaging::parseUdevRules(std::string(line) + "\n"), std::runtime_error) << line;
    EXPECT_NO_THROW(packaging::parseUdevRules("# comment\n\nSUBSYSTEM==\"tty\", \\\n  GROUP=\"dialout\"\n"));
}

// ---- the doc folder

TEST(DocFiles, ChangelogLeadsWithThisVersion) {
    const std::string changelog = sourceFile("packaging/changelog");
    std::smatch top;
    ASSERT_TRUE(std::regex_search(changelog, top, std::regex(R"(^varno \(([^)]+)\) [a-z-]+; urgency=[a-z]+\n)")))
        << changelog.substr(0, 80);
    EXPECT_EQ(top[1].str(), VARNO_EXPECTED_VERSION) << "add a changelog entry for the new version";
    EXPECT_TRUE(std::regex_search(changelog, std::regex(R"(\n -- [^<]+ <[^>]+@[^>]+>  [A-Z][a-z]{2}, \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} [+-]\d{4}\n)")))
        << "entry trailer";
}

TEST(DocFiles, CopyrightIsMachineReadable) {
    const std::string copyright = sourceFile("packaging/copyright");
    EXPECT_EQ(copyright.rfind("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n", 0), 0u);
    std::smatch files;
    ASSERT_TRUE(std::regex_search(copyright, files, std::regex(R"(\nFiles: \*\nCopyright: .+\nLicense: (\S+)\n)")));
    // A short name of our own needs its text in a stand-alone paragraph.
    EXPECT_NE(copyright.find("\n\nLicense: " + files[1].str() + "\n "), std::string::npos);
}

// ---- VarnoPad's icons for the desktop's icon theme

#ifdef VARNO_ICON_DIR
TEST(DesktopIcons, EveryThemeSizeIsAPngOfThatSize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const std::string path =
            std::string(VARNO_ICON_DIR) + "/" + std::to_string(size) + "x" + std::to_string(size) + "/varnopad.png";
        std::ifstream in(path, std::ios::binary);
        ASSERT_TRUE(in) << path;
        unsigned char header[24] = {};
        in.read(reinterpret_cast<char*>(header), sizeof header);
        ASSERT_EQ(in.gcount(), 24) << path;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 1, 3), "PNG") << path;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(header) + 12, 4), "IHDR") << path;
        auto word = [&](int at) {
            return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
        };
        EXPECT_EQ(word(16), size) << path << " width";
        EXPECT_EQ(word(20), size) << path << " height";
    }
}

TEST(DesktopIcons, TheMenuEntryNamesTheIconAndTheProgram) {
    const std::string entry = sourceFile("packaging/varnopad.desktop");
    EXPECT_NE(entry.find("\nIcon=varnopad\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=VarnoPad\n"), std::string::npos);
}
#endif

}  // namespace
