// The fake sysfs tree has the shape the driver's port listing reads: class/tty
// entries whose device link leads to a USB interface and device folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/FakeSysfs.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string and no error, because the stream copy then
// has nothing to put in.
std::string readFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string trimmed(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// What a listing reads from the tree for one tty, walking it as sysfs is
// walked: device link, subsystem, interface and USB device folders.
struct Seen {
    // The table in EntriesOfOtherShapes fills this struct by position, so the order of the fields
    // must stay. Whatever the tree lacks stays false or empty, which is how a test tells "absent"
    // from a value.
    bool hasDevice = false;
    std::string devName, subsystem, driver, manufacturer, product, serial;
};

Seen walk(const std::string& root, const std::string& tty) {
    Seen s;
    const fs::path cls = fs::path(root) / "class" / "tty" / tty;
    std::istringstream uevent(readFile(cls / "uevent"));
    // The prefix is eight characters long, so "DEVNAME=pts/7" gives "pts/7". Without such a line
    // devName stays empty.
    for (std::string line; std::getline(uevent, line);)
        if (line.rfind("DEVNAME=", 0) == 0) s.devName = line.substr(8);
    // symlink_status looks at the link itself and not at its target. A dangling link therefore
    // counts as present and makes canonical throw below, instead of passing for a virtual tty that
    // has no device.
    if (!fs::exists(fs::symlink_status(cls / "device"))) return s;
    s.hasDevice = true;
    // The link must be resolved before any parent_path step: the parents of the unresolved path
    // lie in class/tty, not in the device's own folders.
    const fs::path d = fs::canonical(cls / "device");
    s.subsystem = fs::canonical(d / "subsystem").filename().string();
    if (fs::exists(d / "driver")) s.driver = fs::canonical(d / "driver").filename().string();
    // A usb-serial port has a folder of its own below the interface, so the interface is one step
    // up. For the other subsystems the device link leads to the interface itself, as for ttyACM0.
    const fs::path iface = s.subsystem == "usb-serial" ? d.parent_path() : d;
    const fs::path usb = iface.parent_path();
    if (fs::exists(usb / "manufacturer")) s.manufacturer = trimmed(readFile(usb / "manufacturer"));
    if (fs::exists(usb / "product")) s.product = trimmed(readFile(usb / "product"));
    if (fs::exists(usb / "serial")) s.serial = trimmed(readFile(usb / "serial"));
    return s;
}

}  // namespace

TEST(FakeSysfs, Cp210xEntryReadsAsTheBridge) {
    sim::FakeSysfs tree;
    tree.addCp210x("ttyUSB0", "/dev/pts/7");
    Seen s = walk(tree.root(), "ttyUSB0");
    EXPECT_TRUE(s.hasDevice);
    EXPECT_EQ(s.devName, "pts/7");
    EXPECT_EQ(s.subsystem, "usb-serial");
    EXPECT_EQ(s.driver, "cp210x");
    EXPECT_EQ(s.manufacturer + " " + s.product + " (" + s.driver + ")",
              "Silicon Labs CP2102 USB to UART Bridge Controller (cp210x)");
    // Links are relative, as in the real tree.
    EXPECT_EQ(fs::read_symlink(fs::path(tree.root()) / "class/tty/ttyUSB0/device").string().rfind("../", 0), 0u);
}

TEST(FakeSysfs, EntriesOfOtherShapes) {
    // The "virtual tty" row names a subsystem and a driver but has its flag false, and expects to
    // see neither.
    struct Case {
        const char* name;
        sim::TtyEntry entry;
        Seen expected;
    } cases[] = {
        {"usb interface", {"ttyACM0", "ttyACM0", "usb", "cdc_acm", "Acme", "Modem", true, "A1B2"},
         {true, "ttyACM0", "usb", "cdc_acm", "Acme", "Modem", "A1B2"}},
        {"no driver, no product", {"ttyUSB3", "pts/9", "usb-serial", "", "Silicon Labs", "", true, "0001"},
         {true, "pts/9", "usb-serial", "", "Silicon Labs", "", "0001"}},
        {"no manufacturer", {"ttyUSB4", "pts/2", "usb-serial", "cp210x", "", "CP2102", true, ""},
         {true, "pts/2", "usb-serial", "cp210x", "", "CP2102", ""}},
        {"platform tty", {"ttyS0", "ttyS0", "platform", "serial8250", "", "", true, ""},
         {true, "ttyS0", "platform", "serial8250", "", "", ""}},
        {"virtual tty", {"tty1", "tty1", "usb-serial", "cp210x", "", "", false, ""}, {false, "tty1", "", "", "", "", ""}},
        {"no DEVNAME", {"ttyUSB5", "", "usb-serial", "cp210x", "Silicon Labs", "CP2102", true, "X9"},
         {true, "", "usb-serial", "cp210x", "Silicon Labs", "CP2102", "X9"}},
    };
    // All the entries share one tree and are added before the first is read, so an entry that
    // disturbed another would show.
    sim::FakeSysfs tree;
    for (const auto& c : cases) tree.add(c.entry);
    for (const auto& c : cases) {
        Seen s = walk(tree.root(), c.entry.ttyName);
        EXPECT_EQ(s.hasDevice, c.expected.hasDevice) << c.name;
        EXPECT_EQ(s.devName, c.expected.devName) << c.name;
        EXPECT_EQ(s.subsystem, c.expected.subsystem) << c.name;
        EXPECT_EQ(s.driver, c.expected.driver) << c.name;
        EXPECT_EQ(s.manufacturer, c.expected.manufacturer) << c.name;
        EXPECT_EQ(s.product, c.expected.product) << c.name;
        EXPECT_EQ(s.serial, c.expected.serial) << c.name;
    }
}

TEST(FakeSysfs, RemoveAndTeardown) {
    std::string root;
    {
        sim::FakeSysfs tree;
        root = tree.root();
        tree.addCp210x("ttyUSB0", "/dev/pts/1");
        tree.addCp210x("ttyUSB1", "/dev/pts/2");
        // Two steps up from the port's folder is the USB device folder, the same climb that walk
        // makes. The path is taken while the entry still exists, to check later that remove clears
        // the whole device and not just the class link.
        const std::string usb0 = fs::path(tree.deviceFolder("ttyUSB0")).parent_path().parent_path().string();
        EXPECT_THROW(tree.addCp210x("ttyUSB0", "/dev/pts/3"), std::invalid_argument);
        tree.remove("ttyUSB0");
        EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / "class/tty/ttyUSB0")));
        EXPECT_FALSE(fs::exists(usb0));
        EXPECT_EQ(walk(root, "ttyUSB1").devName, "pts/2");
        // A name with a path in it would lead out of class/tty, so it is refused like the
        // duplicate above.
        EXPECT_THROW(tree.addCp210x("../x", "/dev/pts/3"), std::invalid_argument);
    }
    // The tree's destructor has run by now, which is why root is a copy held outside the block.
    EXPECT_FALSE(fs::exists(root));
}

TEST(FakeSysfs, TwoTreesAreApart) {
    sim::FakeSysfs a, b;
    EXPECT_NE(a.root(), b.root());
    a.addCp210x("ttyUSB0", "/dev/pts/1");
    EXPECT_FALSE(fs::exists(fs::path(b.root()) / "class/tty/ttyUSB0"));
}
