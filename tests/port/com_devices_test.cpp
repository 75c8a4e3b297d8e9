// The Windows port listing's rules on recorded device records: which
// records become ports, their names and descriptions, their order, and the
// registry texts with their odd cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/ComDevices.h"

namespace {

using RS232::ComDeviceRecord;
using RS232::RegistryValue;

// A string value as the registry hands it over: UTF-16LE, NUL-terminated.
RegistryValue text(const std::u16string& units, std::uint32_t type = RegistryValue::kString) {
    // The code units are split by hand, so the bytes come out in the registry's order whatever the
    // byte order of the machine running the test.
    RegistryValue value;
    value.present = true;
    value.type = type;
    // Adding u'\0' to the string appends one more unit, so the terminator is part of the data:
    // "COM2" becomes five units, ten bytes. The low byte goes first, so U+00E4 is stored as E4 00.
    for (char16_t unit : units + u'\0') {
        value.bytes.push_back(static_cast<char>(unit & 0xFF));
        value.bytes.push_back(static_cast<char>(unit >> 8));
    }
    return value;
}

// An empty friendly name, description or service leaves that value as a missing one, not as a
// present but empty text. The port name is set in every case, because a record without one is
// dropped.
ComDeviceRecord device(const std::u16string& port, const std::u16string& friendly, const std::u16string& desc,
                       const std::u16string& service) {
    ComDeviceRecord record;
    record.portName = text(port);
    if (!friendly.empty())
        record.friendlyName = text(friendly);
    if (!desc.empty())
        record.description = text(desc);
    if (!service.empty())
        record.service = text(service);
    return record;
}

// A desktop with a built-in port, two bridges and a Bluetooth link, in the
// order the device set gave them.
TEST(ComDevices, RecordsOfAMachineBecomeSortedPortsWithTheirService) {
    const std::vector<ComDeviceRecord> records = {
        device(u"COM3", u"Silicon Labs CP210x USB to UART Bridge (COM3)", u"Silicon Labs CP210x USB to UART Bridge",
               u"silabser"),
        device(u"COM1", u"Communications Port (COM1)", u"Communications Port", u"Serial"),
        device(u"COM10", u"Standard Serial over Bluetooth link (COM10)", u"Standard Serial over Bluetooth link",
               u"BTHMODEM"),
        device(u"COM4", u"", u"USB Serial Port", u"FTDIBUS"),
    };
    const std::vector<RS232::Serial> ports = RS232::portsFromRecords(records);
    struct Expected {
        const char* name;
        const char* description;
    };
    // Names sort as text, not by number: COM10 comes before COM3 because '1' is less than '3'. The
    // friendly name is preferred as description; COM4 has none and falls back to the device
    // description. The service follows in parentheses.
    const Expected expected[] = {
        {"COM1", "Communications Port (COM1) (Serial)"},
        {"COM10", "Standard Serial over Bluetooth link (COM10) (BTHMODEM)"},
        {"COM3", "Silicon Labs CP210x USB to UART Bridge (COM3) (silabser)"},
        {"COM4", "USB Serial Port (FTDIBUS)"},
    };
    // Fatal on a mismatch, because the loop below indexes expected by the size of ports.
    ASSERT_EQ(ports.size(), std::size(expected));
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].name(), expected[i].name) << i;
        EXPECT_EQ(ports[i].description(), expected[i].description) << i;
        EXPECT_FALSE(ports[i].isOpen()) << i;
        EXPECT_EQ(ports[i].baudRate(), 9600) << i;
    }
}

TEST(ComDevices, RecordsWithoutAReadablePortNameAreLeftOut) {
    ComDeviceRecord missing = device(u"COM5", u"Modem", u"", u"");
    missing.portName = RegistryValue{};
    ComDeviceRecord number = device(u"COM6", u"", u"", u"");
    // The bytes still hold a well-formed "COM6", so the type alone has to keep this record out.
    number.portName.type = 4;  // REG_DWORD
    ComDeviceRecord odd = device(u"COM7", u"", u"", u"");
    // "COM7" with its NUL is ten bytes; nine cannot be split into whole UTF-16 units, so the name
    // counts as unreadable.
    odd.portName.bytes.pop_back();
    ComDeviceRecord bare = device(u"COM8", u"", u"", u"");
    const std::vector<RS232::Serial> ports = RS232::portsFromRecords({missing, number, odd, bare});
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(ports[0].name(), "COM8");
    EXPECT_EQ(ports[0].description(), "");
}

TEST(ComDevices, RegistryTexts) {
    RegistryValue unterminated = text(u"COM9");
    // Drops the last two bytes, which are the NUL unit, and leaves the eight bytes of "COM9". The
    // text must then end where the data ends.
    unterminated.bytes.resize(unterminated.bytes.size() - 2);
    RegistryValue trailingNuls = text(std::u16string(u"COM2") + u'\0' + u'\0');
    RegistryValue wrongType = text(u"COM2", 7);  // REG_MULTI_SZ
    struct Case {
        const char* what;
        RegistryValue value;
        std::string expected;
    };
    // Expected texts are UTF-8. The surrogate pair D83D DD0C joins into one four-byte character,
    // while a surrogate without its partner becomes U+FFFD, the bytes EF BF BD. The literal for
    // that case is split before "B" because B is a hex digit and would be read as part of the
    // escape.
    const Case cases[] = {
        {"plain", text(u"COM2"), "COM2"},
        {"expandable string", text(u"COM2", RegistryValue::kExpandString), "COM2"},
        {"without its NUL", unterminated, "COM9"},
        {"several NULs at the end", trailingNuls, "COM2"},
        {"cut at an inner NUL", text(std::u16string(u"AB") + u'\0' + u"CD"), "AB"},
        {"umlaut", text(u"Ger\u00e4t (COM2)"), "Ger\xc3\xa4t (COM2)"},
        {"surrogate pair", text(u"\U0001F50C"), "\xf0\x9f\x94\x8c"},
        {"lone low surrogate", text(std::u16string(u"A") + static_cast<char16_t>(0xDC00) + u"B"), "A\xef\xbf\xbd" "B"},
        {"another type", wrongType, ""},
        {"missing", RegistryValue{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RS232::registryText(c.value), c.expected) << c.what;
}

}  // namespace
