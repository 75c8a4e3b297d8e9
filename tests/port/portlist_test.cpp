// The port listing read from small sysfs trees: which ttys are ports, their
// names, their descriptions, their order.
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "port/PortList.h"
#include "sim/FakeSysfs.h"

namespace {

using sim::SysfsRootScope;

// The two texts of a port that the tests compare. Serial objects are reduced to this pair so that
// a whole listing can be checked against a literal list in one comparison.
struct Listed {
    std::string name;
    std::string description;
    bool operator==(const Listed& o) const { return name == o.name && description == o.description; }
};

// GoogleTest finds this operator through the namespace of Listed and uses it to print both lists
// when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Listed& l) {
    return out << "{" << l.name << " | " << l.description << "}";
}

// Takes no path: it reads whichever tree the SysfsRootScope in force names, so callers set up the
// scope first. On the way it checks for each port that listing did not open it and left the baud
// rate at its initial 9600.
std::vector<Listed> listed() {
    std::vector<Listed> result;
    for (const RS232::Serial& port : RS232::listPorts()) {
        EXPECT_FALSE(port.isOpen()) << port.name();
        EXPECT_EQ(port.baudRate(), 9600) << port.name();
        result.push_back({port.name(), port.description()});
    }
    return result;
}

// Sets the two names and leaves the other fields at their defaults, which describe a CP2102 bridge
// from Silicon Labs with the cp210x driver. Tests that need another kind of device change the
// fields afterwards.
sim::TtyEntry node(const std::string& tty, const std::string& devName) {
    sim::TtyEntry n;
    n.ttyName = tty;
    n.devName = devName;
    return n;
}

TEST(PortList, EmptyTreeListsNothing) {
    sim::FakeSysfs tree;
    SysfsRootScope scope(tree.root());
    // An empty tty folder is a valid answer with no ports. A missing one is a failure, as
    // MissingTtyClassIsAFailure shows.
    EXPECT_TRUE(RS232::listPorts().empty());
}

TEST(PortList, NamesSortInByteOrder) {
    sim::FakeSysfs tree;
    // Added out of order; a name that is a prefix of another sorts first, and
    // bytes above 0x7F sort after ASCII (unsigned comparison).
    tree.add(node("ttyUSB3", "ttyUSB3"));
    tree.add(node("ttyUSB10", "ttyUSB10"));
    tree.add(node("ttyUSB1", "ttyUSB1"));
    tree.add(node("ttyZ", "ttyZ"));
    // The byte C3 is negative where char is signed, and a signed comparison would then put this
    // name before ttyACM0 instead of last.
    tree.add(node("tty\xC3\xA9", "tty\xC3\xA9"));
    tree.add(node("ttyACM0", "ttyACM0"));
    SysfsRootScope scope(tree.root());
    std::vector<std::string> names;
    for (const Listed& l : listed())
        names.push_back(l.name);
    // ttyUSB10 stands before ttyUSB3 because the comparison goes byte by byte and '1' is less than
    // '3'; digits are not read as numbers.
    EXPECT_EQ(names, (std::vector<std::string>{"/dev/ttyACM0", "/dev/ttyUSB1", "/dev/ttyUSB10", "/dev/ttyUSB3",
                                               "/dev/ttyZ", "/dev/tty\xC3\xA9"}));
}

TEST(PortList, OneEntryPerKindOfTty) {
    struct Case {
        const char* what;
        sim::TtyEntry node;
        std::vector<Listed> expected;
    };
    // Takes the entry by value and returns the changed copy, so each case starts from the same
    // untouched cp and differs from it just in what its lambda sets.
    auto with = [](sim::TtyEntry n, auto change) {
        change(n);
        return n;
    };
    const sim::TtyEntry cp = node("ttyUSB0", "ttyUSB0");
    // A description is manufacturer, product and the driver in parentheses, joined by single
    // blanks. A part that is missing takes its blank with it: with neither manufacturer nor
    // product the text is "(cp210x)", with no leading blank.
    const std::vector<Case> cases = {
        {"CP210x behind usb-serial", cp,
         {{"/dev/ttyUSB0", "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)"}}},
        {"pseudo-terminal name from DEVNAME", with(cp, [](sim::TtyEntry& n) { n.devName = "pts/7"; }),
         {{"/dev/pts/7", "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)"}}},
        {"no DEVNAME: the entry's name", with(cp, [](sim::TtyEntry& n) { n.devName.clear(); }),
         {{"/dev/ttyUSB0", "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)"}}},
        {"device of subsystem usb is the interface",
         with(node("ttyACM0", "ttyACM0"), [](sim::TtyEntry& n) {
             // Here the tty's device link leads straight to the USB interface, without the
             // usb-serial port that lies between them for the bridges, so the walk to the USB
             // device starts one level higher.
             n.subsystem = "usb";
             n.driver = "cdc_acm";
             n.manufacturer = "Acme";
             n.product = "Modem";
         }),
         {{"/dev/ttyACM0", "Acme Modem (cdc_acm)"}}},
        {"an FTDI bridge is listed too (the port search filters)",
         with(cp, [](sim::TtyEntry& n) {
             n.driver = "ftdi_sio";
             n.manufacturer = "FTDI";
             n.product = "FT232R USB UART";
         }),
         {{"/dev/ttyUSB0", "FTDI FT232R USB UART (ftdi_sio)"}}},
        {"no manufacturer", with(cp, [](sim::TtyEntry& n) { n.manufacturer.clear(); }),
         {{"/dev/ttyUSB0", "CP2102 USB to UART Bridge Controller (cp210x)"}}},
        {"no product", with(cp, [](sim::TtyEntry& n) { n.product.clear(); }), {{"/dev/ttyUSB0", "Silicon Labs (cp210x)"}}},
        {"neither", with(cp, [](sim::TtyEntry& n) { n.manufacturer.clear(); n.product.clear(); }),
         {{"/dev/ttyUSB0", "(cp210x)"}}},
        {"no driver", with(cp, [](sim::TtyEntry& n) { n.driver.clear(); }),
         {{"/dev/ttyUSB0", "Silicon Labs CP2102 USB to UART Bridge Controller"}}},
        {"blanks around the texts are trimmed",
         with(cp, [](sim::TtyEntry& n) {
             // Sysfs texts usually end in a newline, and devices may pad their own strings.
             // Blanks, tabs and carriage returns at either end go, while the blank inside "Silicon
             // Labs" stays.
             n.manufacturer = "  Silicon Labs\t";
             n.product = " CP2104 \r";
         }),
         {{"/dev/ttyUSB0", "Silicon Labs CP2104 (cp210x)"}}},
        {"a platform port has no USB device",
         with(node("ttyS0", "ttyS0"), [](sim::TtyEntry& n) {
             // The entry keeps the default manufacturer and product, yet neither may show up,
             // because a platform port has no USB device to read them from.
             n.subsystem = "platform";
             n.driver = "serial8250";
         }),
         {{"/dev/ttyS0", "(serial8250)"}}},
        {"a virtual terminal is no port", with(node("tty1", "tty1"), [](sim::TtyEntry& n) { n.hasDevice = false; }), {}},
    };
    for (const Case& c : cases) {
        // A new tree for each case, since most cases reuse the name ttyUSB0. The scope is declared
        // after the tree and so ends before it.
        sim::FakeSysfs tree;
        tree.add(c.node);
        SysfsRootScope scope(tree.root());
        EXPECT_EQ(listed(), c.expected) << c.what;
    }
}

TEST(PortList, UnreadablePartsLeaveTheEntryWithWhatCanBeRead) {
    sim::FakeSysfs tree;
    tree.add(node("ttyUSB0", "ttyUSB0"));
    tree.add(node("ttyUSB1", "ttyUSB1"));
    tree.add(node("ttyUSB2", "ttyUSB2"));
    // ttyUSB0: the uevent is a folder, so the name falls back to the entry.
    tree.removePath("class/tty/ttyUSB0/uevent");
    tree.makeFolder("class/tty/ttyUSB0/uevent");
    // If a reader looked inside the folder it would find this DEVNAME, and the port would show up
    // as /dev/wrong.
    tree.writeFile("class/tty/ttyUSB0/uevent/x", "DEVNAME=wrong\n");
    // ttyUSB1: the device link points nowhere: no description.
    tree.removePath("class/tty/ttyUSB1/device");
    // A dangling link still marks the entry as a port, so it is listed with an empty description.
    // An entry with no device link at all, like the virtual terminal above, is left out.
    tree.symlink(tree.root() + "/devices/gone", "class/tty/ttyUSB1/device");
    // ttyUSB2: manufacturer is a folder, not a file.
    tree.removePath("devices/usb3/3-1/manufacturer");
    // The path belongs to the third entry added, ttyUSB2, so it depends on the order of the three
    // add calls above. Without a readable manufacturer the description begins with the product.
    tree.makeFolder("devices/usb3/3-1/manufacturer");
    SysfsRootScope scope(tree.root());
    EXPECT_EQ(listed(), (std::vector<Listed>{{"/dev/ttyUSB0", "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)"},
                                             {"/dev/ttyUSB1", ""},
                                             {"/dev/ttyUSB2", "CP2102 USB to UART Bridge Controller (cp210x)"}}));
}

TEST(PortList, UnreadableFilesAndFoldersAsAnOrdinaryUser) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the superuser";
    sim::FakeSysfs tree;
    tree.add(node("ttyUSB0", "ttyUSB0"));
    // add returns the USB device's folder relative to the tree root, so the root has to be put in
    // front again for chmod.
    const std::string second = tree.add(node("ttyUSB1", "ttyUSB1"));
    const std::string third = tree.add(node("ttyUSB2", "ttyUSB2"));
    // ttyUSB1: its manufacturer cannot be read.
    ASSERT_EQ(::chmod((tree.root() + "/" + second + "/manufacturer").c_str(), 0), 0);
    // ttyUSB2: its whole USB device folder, the tty inside it included, is
    // closed: nothing can be known of it, and the rest is still listed.
    ASSERT_EQ(::chmod((tree.root() + "/" + third).c_str(), 0), 0);
    SysfsRootScope scope(tree.root());
    // ttyUSB1 loses just its manufacturer. ttyUSB2 is gone altogether, because its device lies
    // behind a folder that cannot be entered, and that must not end the listing for the others.
    EXPECT_EQ(listed(), (std::vector<Listed>{{"/dev/ttyUSB0", "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)"},
                                             {"/dev/ttyUSB1", "CP2102 USB to UART Bridge Controller (cp210x)"}}));
}

TEST(PortList, MissingTtyClassIsAFailure) {
    sim::FakeSysfs tree;
    tree.removePath("class/tty");
    SysfsRootScope scope(tree.root());
    // A plain try block instead of EXPECT_THROW, because the exact message is part of what is
    // checked. An exception of another type passes the handler and fails the test.
    try {
        RS232::listPorts();
        FAIL() << "no failure";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unable to get device info set");
    }
}

TEST(PortList, FindPortMatchesTheWholeNameExactly) {
    sim::FakeSysfs tree;
    tree.add(node("ttyUSB0", "ttyUSB0"));
    tree.add(node("ttyUSB1", "ttyUSB1"));
    SysfsRootScope scope(tree.root());

    RS232::Serial found = RS232::findPort("/dev/ttyUSB1");
    EXPECT_EQ(found.name(), "/dev/ttyUSB1");
    EXPECT_EQ(found.description(), "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)");
    EXPECT_FALSE(found.isOpen());

    // Near misses, one kind each: other letter case, a mere prefix, the name without /dev/, a
    // trailing blank, and the empty name. None may be matched loosely to ttyUSB1.
    for (const std::string wrong : {"/dev/TTYUSB1", "/dev/ttyUSB", "ttyUSB1", "/dev/ttyUSB1 ", ""}) {
        try {
            RS232::findPort(wrong);
            // Not fatal, so the remaining names are still tried after one was wrongly found.
            ADD_FAILURE() << "found " << wrong;
        } catch (const std::runtime_error& e) {
            // The name is repeated as given, its trailing blank included; for the empty name the
            // text ends right after "Not found: ".
            EXPECT_EQ(std::string(e.what()), "Not found: " + wrong);
        }
    }
}

}  // namespace

TEST(PortList, SerialNumberComesFromTheUsbDevice) {
    sim::FakeSysfs tree;
    const std::string bridge = tree.add(node("ttyUSB0", "ttyUSB0"));
    // The surrounding blanks and the newline are removed, but the leading zeros stay: a serial
    // number is text and is not parsed.
    tree.writeFile(bridge + "/serial", " 0001A7 \n");
    sim::TtyEntry acm = node("ttyACM0", "ttyACM0");
    acm.subsystem = "usb";
    acm.driver = "cdc_acm";
    // The modem's device link names the interface while its serial file lies in the USB device
    // folder, so this covers the other route to the same attribute.
    const std::string modem = tree.add(acm);
    tree.writeFile(modem + "/serial", "M9\n");
    tree.add(node("ttyUSB1", "ttyUSB1"));  // a bridge without a serial number
    sim::TtyEntry platform = node("ttyS0", "ttyS0");
    platform.subsystem = "platform";
    platform.driver = "serial8250";
    tree.add(platform);
    SysfsRootScope scope(tree.root());
    std::vector<std::pair<std::string, std::string>> serials;
    for (const RS232::Serial& port : RS232::listPorts()) serials.emplace_back(port.name(), port.serialNumber());
    // The order is that of the sorted names, not that of the add calls. A bridge without a serial
    // file and a port without a USB device both give the empty text.
    EXPECT_EQ(serials, (std::vector<std::pair<std::string, std::string>>{
                           {"/dev/ttyACM0", "M9"}, {"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "0001A7"}, {"/dev/ttyUSB1", ""}}));
    // It moves with the port.
    RS232::Serial moved = RS232::findPort("/dev/ttyUSB0");
    RS232::Serial taken(std::move(moved));
    EXPECT_EQ(taken.serialNumber(), "0001A7");
    // The moved-from port is read on purpose: it must give up its serial number instead of keeping
    // a copy.
    EXPECT_EQ(moved.serialNumber(), "");
}
