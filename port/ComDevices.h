// The Windows port listing's device records and how they become ports, kept
// apart from the SetupDi calls (portlist_win.cpp) so that the rules can be
// checked on recorded device data on any machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "port/Serial.h"

namespace RS232 {

// One registry value or device property as the system hands it over: its
// type and its raw bytes (UTF-16LE for texts, usually NUL-terminated).
struct RegistryValue {
    static constexpr std::uint32_t kString = 1;          // REG_SZ
    static constexpr std::uint32_t kExpandString = 2;    // REG_EXPAND_SZ
    bool present = false;
    std::uint32_t type = 0;
    std::string bytes;
};

// What the listing reads for one present device of the COM-port interface
// class: "PortName" from its hardware key, and three of its properties.
struct ComDeviceRecord {
    RegistryValue portName;      // "COM3"
    RegistryValue friendlyName;  // "Silicon Labs CP210x USB to UART Bridge (COM3)"
    RegistryValue description;   // the device description, when there is no friendly name
    RegistryValue service;       // the driver's service, "silabser" for a CP210x
};

// The UTF-8 text of a string value: converted from UTF-16 (malformed units
// become U+FFFD), cut at the first NUL unit, NUL bytes at the end removed.
// Empty for another type, a missing value or an odd byte count.
std::string registryText(const RegistryValue& value);

// The ports of these records, sorted by name in byte order: a record
// without a readable port name is left out; the description is the friendly
// name (or else the device description) followed by the service in
// parentheses, as in "Silicon Labs CP210x USB to UART Bridge (COM3) (silabser)".
std::vector<Serial> portsFromRecords(const std::vector<ComDeviceRecord>& records);

// The description that the test-port variable (common::testPorts) gives
// each named port: one that the driver's CP210x filter takes.
std::string testPortDescription();

}  // namespace RS232
