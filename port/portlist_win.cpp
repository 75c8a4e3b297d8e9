// The port listing on Windows: every present device of the COM-port
// interface class, read through SetupDi into device records; the rules that
// turn them into ports live in ComDevices.cpp.
#include <windows.h>
#include <setupapi.h>

#include <iostream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/Env.h"
#include "common/ErrorLine.h"
#include "common/System.h"
#include "port/ComDevices.h"
#include "port/PortList.h"

namespace RS232 {

namespace {

// GUID_DEVINTERFACE_COMPORT.
const GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

RegistryValue portNameOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    RegistryValue value;
    HKEY key = ::SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_QUERY_VALUE);
    if (key == INVALID_HANDLE_VALUE)
        return value;
    DWORD type = 0;
    DWORD size = 0;
    if (::RegQueryValueExW(key, L"PortName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        std::string bytes(size, '\0');
        if (::RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) ==
            ERROR_SUCCESS) {
            bytes.resize(size);
            value.present = true;
            value.type = type;
            value.bytes = std::move(bytes);
        }
    }
    ::RegCloseKey(key);
    return value;
}

RegistryValue propertyOf(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property) {
    RegistryValue value;
    DWORD type = 0;
    DWORD size = 0;
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size) &&
        ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return value;
    std::string bytes(size, '\0');
    if (!::SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE*>(bytes.data()), size,
                                             &size))
        return value;
    bytes.resize(size);
    value.present = true;
    value.type = type;
    value.bytes = std::move(bytes);
    return value;
}

}  // namespace

std::vector<Serial> listPorts() {
    // Machines whose device set cannot show a bridge (a test under wine) name
    // their ports instead.
    const std::vector<std::string> named = common::testPorts();
    if (!named.empty()) {
        std::vector<Serial> ports;
        for (const std::string& name : named)
            ports.emplace_back(name, testPortDescription());
        return ports;
    }

    HDEVINFO set = ::SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) {
        common::ErrorLine() << "Unable to get device info set (" << common::systemErrorText(static_cast<int>(::GetLastError()))
                  << ")" << std::endl;
        throw std::runtime_error("Unable to get device info set");
    }
    std::vector<ComDeviceRecord> records;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!::SetupDiEnumDeviceInfo(set, index, &device))
            break;
        ComDeviceRecord record;
        record.portName = portNameOf(set, device);
        record.friendlyName = propertyOf(set, device, SPDRP_FRIENDLYNAME);
        record.description = propertyOf(set, device, SPDRP_DEVICEDESC);
        record.service = propertyOf(set, device, SPDRP_SERVICE);
        records.push_back(std::move(record));
    }
    ::SetupDiDestroyDeviceInfoList(set);
    return portsFromRecords(records);
}

Serial findPort(const std::string& name) {
    std::vector<Serial> ports = listPorts();
    for (Serial& port : ports) {
        if (port.name() == name)
            return std::move(port);
    }
    throw std::runtime_error("Not found: " + name);
}

}  // namespace RS232
