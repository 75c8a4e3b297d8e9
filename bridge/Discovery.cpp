/*
 * Builds the JSON configs that announce a TCU, its radio units and the bridge to Home Assistant,
 * together with the topic each belongs on; publishing is left to the caller. Tables of sensors,
 * unit entities and counters, plus the list from controls(), drive loops that fill one config per
 * row. Devices form a chain through via_device: unit below TCU, TCU below bridge. The functions
 * that list topics for clearing run the same builders and keep only the topics, so both sides
 * follow a change in a table.
 */
#include "bridge/Discovery.h"

#include "bridge/Controls.h"

namespace bridge {

namespace {

constexpr const char* kManufacturer = "Varno Lighting Systems";
constexpr const char* kSupportUrl = "https://www.varno-lighting.example";

// Chooses the state topic in forTcu: the TCU's state or its gauges. The member named in the same
// row must be one that this topic's JSON carries.
enum class Source { State, Gauges };

// One row of the sensor table. The object text becomes part of both unique_id and the config
// topic, so changing it makes a front end see a new entity, and topicsOf no longer returns the old
// topic for clearing.
struct Sensor {
    const char* object;
    const char* name;
    Source source;
    const char* member;       // of the state or gauges JSON
    const char* unit;         // nullptr: none
    const char* deviceClass;  // nullptr: none
    bool measurement;         // state_class measurement
    bool diagnostic;          // entity_category diagnostic
    std::vector<std::string> options;  // for device_class enum
};

// Home Assistant expects a sensor of class enum to report one of its options, so the option texts
// here must match the published ones letter for letter.
const std::vector<Sensor>& sensors() {
    static const std::vector<Sensor> all{
        {"state", "State", Source::State, "state", nullptr, "enum", false, false,
         {"initialising", "connected", "lost", "given up"}},
        {"clock_offset", "Clock offset", Source::State, "clock_offset_s", "s", "duration", true, true, {}},
        {"brightness", "Brightness", Source::Gauges, "brightness_pct", "%", nullptr, true, false, {}},
        {"signal", "Signal", Source::Gauges, "signal_dbm", "dBm", "signal_strength", true, true, {}},
        // -100 (too dark) to 100 (too bright): no unit fits it.
        {"sensor_reading", "Sensor reading", Source::Gauges, "sensor_reading", nullptr, nullptr, true, false, {}},
        {"sensor_state", "Sensor state", Source::Gauges, "sensor_state", nullptr, "enum", false, false,
         {"too dark", "ok", "too bright"}},
        {"sensor_signal", "Sensor signal", Source::Gauges, "sensor_signal_dbm", "dBm", "signal_strength", true, true, {}},
        {"last_frame", "Last radio frame", Source::Gauges, "last_frame", nullptr, "timestamp", false, true, {}},
    };
    return all;
}

const char* componentOf(ControlKind kind) {
    switch (kind) {
    case ControlKind::Button: return "button";
    case ControlKind::Number: return "number";
    case ControlKind::Switch: return "switch";
    }
    return "button";
}

// A member that may be absent (gauges carry what is known) or null renders
// "None", which the front end shows as unknown.
std::string valueTemplate(const std::string& member) { return "{{ value_json.get('" + member + "') }}"; }

// Used for the bridge's topic and the TCU's alike, so both must carry exactly these two words.
jsonx::json availabilityItem(const std::string& topic) {
    jsonx::json item = jsonx::json::make(jsonx::json::Object);
    item.member("topic") = topic;
    item.member("payload_available") = "online";
    item.member("payload_not_available") = "offline";
    return item;
}

jsonx::json textArray(const std::vector<std::string>& texts) {
    jsonx::json out = jsonx::json::make(jsonx::json::Array);
    for (const std::string& t : texts) out.append(jsonx::json(t));
    return out;
}

}  // namespace

// The topic builder is kept by reference and must outlive this object; the version text is owned.
Discovery::Discovery(const TopicBuilder& topics, std::string version) : topics_(topics), version_(std::move(version)) {}

// Shown only while both the bridge and the TCU are there.
jsonx::json Discovery::availability(const std::string& tcu) const {
    jsonx::json available = jsonx::json::make(jsonx::json::Array);
    available.append(availabilityItem(topics_.availability()));
    available.append(availabilityItem(topics_.tcuAvailability(tcu)));
    return available;
}

jsonx::json Discovery::origin() const {
    jsonx::json o = jsonx::json::make(jsonx::json::Object);
    o.member("name") = "VarnoBridge";
    o.member("sw_version") = version_;
    o.member("support_url") = kSupportUrl;
    return o;
}

// The identifier is the same bridgeNode() that forTcu writes as via_device, and that match is what
// places the TCUs below the bridge.
jsonx::json Discovery::bridgeDevice() const {
    jsonx::json device = jsonx::json::make(jsonx::json::Object);
    device.member("identifiers") = textArray({topics_.bridgeNode()});
    device.member("name") = "VarnoBridge " + topics_.site();
    device.member("manufacturer") = kManufacturer;
    device.member("model") = "VarnoBridge";
    device.member("sw_version") = version_;
    return device;
}

// Gives the sensors first and then the controls: 8 rows and 21 controls make 29 configs. The
// device part is built once and repeated in each config, which is how the front end groups them
// under one device.
std::vector<DiscoveryConfig> Discovery::forTcu(const std::string& tcu, const std::string& serial) const {
    const std::string node = topics_.discoveryNode(tcu);
    jsonx::json device = jsonx::json::make(jsonx::json::Object);
    device.member("identifiers") = textArray({node});
    device.member("name") = "TCU " + tcu + " (" + topics_.site() + ")";
    device.member("manufacturer") = kManufacturer;
    device.member("model") = "TCU";
    device.member("sw_version") = version_;
    // The serial number goes into the device part only, not into a topic or a unique_id, so a TCU
    // keeps its entities when it becomes known later.
    if (!serial.empty()) device.member("serial_number") = serial;
    device.member("via_device") = topics_.bridgeNode();
    const jsonx::json available = availability(tcu);

    // The members that sensors and controls share. unique_id joins node and object with an
    // underscore, so object names must differ across both lists: the sensor "brightness" and the
    // control "max_brightness" do.
    const auto common = [&](const std::string& object, const std::string& name) {
        jsonx::json c = jsonx::json::make(jsonx::json::Object);
        c.member("name") = name;
        c.member("unique_id") = node + "_" + object;
        c.member("availability") = available;
        // Without "all" Home Assistant goes by the latest message on either topic, and a TCU
        // coming online could hide that the bridge is offline.
        c.member("availability_mode") = "all";
        c.member("device") = device;
        c.member("origin") = origin();
        return c;
    };

    std::vector<DiscoveryConfig> out;
    for (const Sensor& s : sensors()) {
        jsonx::json c = common(s.object, s.name);
        c.member("state_topic") = s.source == Source::State ? topics_.state(tcu) : topics_.gauges(tcu);
        c.member("value_template") = valueTemplate(s.member);
        if (s.unit) c.member("unit_of_measurement") = s.unit;
        if (s.deviceClass) c.member("device_class") = s.deviceClass;
        if (s.measurement) c.member("state_class") = "measurement";
        if (s.diagnostic) c.member("entity_category") = "diagnostic";
        if (!s.options.empty()) c.member("options") = textArray(s.options);
        out.push_back({topics_.discovery("sensor", tcu, s.object), c});
    }
    for (const Control& control : controls()) {
        jsonx::json c = common(control.name, control.title);
        c.member("command_topic") = topics_.control(tcu, control.name);
        c.member("entity_category") = "config";
        switch (control.kind) {
        case ControlKind::Button:
            // The text itself does not matter to controlCommand, which ignores the payload of a
            // button.
            c.member("payload_press") = "PRESS";
            if (control.name == "restart" || control.name == "reboot") c.member("device_class") = "restart";
            break;
        case ControlKind::Number:
            c.member("state_topic") = topics_.settings(tcu);
            if (control.name == "max_brightness") {
                c.member("value_template") = valueTemplate("max_brightness_pct");
            } else {
                // Control names count groups from 1, the fixed_pct array from 0: "fixed_3" reads
                // index 2. This branch takes every number control except max_brightness for a
                // group, so one with another kind of name needs its own branch, or stoi may throw.
                const std::string index = std::to_string(std::stoi(control.name.substr(6)) - 1);
                // A group that is not fixed (-1) shows as unknown.
                c.member("value_template") = "{% set g = value_json.get('fixed_pct') %}{{ g[" + index + "] if g and g[" +
                                             index + "] >= 0 else None }}";
            }
            // The same limits that percentOf enforces, so the front end offers no value that
            // controlCommand would refuse.
            c.member("min") = 0;
            c.member("max") = 100;
            c.member("step") = 1;
            c.member("unit_of_measurement") = "%";
            break;
        case ControlKind::Switch:
            c.member("state_topic") = topics_.settings(tcu);
            // Comparing with both true and false keeps a missing or null member apart from false:
            // it shows as unknown, not as OFF.
            c.member("value_template") =
                "{% set d = value_json.get('debug') %}{{ 'ON' if d == true else ('OFF' if d == false else None) }}";
            // These must stay among the spellings controlCommand accepts for debug.
            c.member("payload_on") = "ON";
            c.member("payload_off") = "OFF";
            c.member("state_on") = "ON";
            c.member("state_off") = "OFF";
            break;
        }
        out.push_back({topics_.discovery(componentOf(control.kind), tcu, control.name), c});
    }
    return out;
}

std::vector<std::string> Discovery::topicsOf(const std::string& tcu) const {
    std::vector<std::string> out;
    // The empty serial changes only the config bodies, which are thrown away here.
    for (const DiscoveryConfig& d : forTcu(tcu, {})) out.push_back(d.topic);
    return out;
}

namespace {

// "unit_12_134_0_1": a unit's part of its object names and identifiers.
std::string unitObject(const client::UnitAddress& a) {
    return "unit_" + std::to_string(a[0]) + "_" + std::to_string(a[1]) + "_" + std::to_string(a[2]) + "_" +
           std::to_string(a[3]);
}

// A member of the unit's entry in the units array; None while the unit is
// not listed or has no such member.
std::string unitTemplate(const client::UnitAddress& a, const std::string& member) {
    // The unit is found by comparing texts, so the units topic must write addresses in the form
    // addressText gives. An empty match leaves u empty, and the test on u comes first so that u[0]
    // is not reached.
    return "{% set u = value_json | selectattr('address', 'equalto', '" + client::addressText(a) +
           "') | list %}{{ u[0]." + member + " if u and u[0]." + member + " is defined else None }}";
}

}  // namespace

// Kind decides only the device's name and model; topics and unique ids come from the TCU and the
// address. For address 12, 134, 0, 1 the signal entity's unique_id is the node followed by
// "_unit_12_134_0_1_signal".
std::vector<DiscoveryConfig> Discovery::forUnit(const std::string& tcu, const client::Unit& unit) const {
    const std::string node = topics_.discoveryNode(tcu);
    const std::string object = unitObject(unit.address);
    const std::string address = client::addressText(unit.address);
    const bool sensor = unit.kind == client::UnitKind::Sensor;
    jsonx::json device = jsonx::json::make(jsonx::json::Object);
    device.member("identifiers") = textArray({node + "_" + object});
    device.member("name") = std::string(sensor ? "Sensor " : "Unit ") + address + " (TCU " + tcu + ")";
    device.member("manufacturer") = kManufacturer;
    device.member("model") = sensor ? "Brightness sensor" : "Radio unit";
    device.member("sw_version") = version_;
    // The node is the identifier of the TCU's own device in forTcu.
    device.member("via_device") = node;
    const jsonx::json available = availability(tcu);

    struct Entity {
        const char* suffix;
        const char* name;
        const char* member;
        const char* unit;
        const char* deviceClass;
        bool measurement;
    };
    static const Entity entities[] = {
        {"signal", "Signal", "rssi_dbm", "dBm", "signal_strength", true},
        {"last_seen", "Last seen", "last_seen", nullptr, "timestamp", false},
    };
    std::vector<DiscoveryConfig> out;
    for (const Entity& e : entities) {
        jsonx::json c = jsonx::json::make(jsonx::json::Object);
        c.member("name") = e.name;
        c.member("unique_id") = node + "_" + object + "_" + e.suffix;
        c.member("state_topic") = topics_.units(tcu);
        c.member("value_template") = unitTemplate(unit.address, e.member);
        if (e.unit) c.member("unit_of_measurement") = e.unit;
        // Set without a null test, unlike the unit above, so each row of the table needs a device
        // class.
        c.member("device_class") = e.deviceClass;
        if (e.measurement) c.member("state_class") = "measurement";
        c.member("entity_category") = "diagnostic";
        c.member("availability") = available;
        c.member("availability_mode") = "all";
        c.member("device") = device;
        c.member("origin") = origin();
        out.push_back({topics_.discovery("sensor", tcu, object + "_" + e.suffix), c});
    }
    return out;
}

std::vector<std::string> Discovery::unitTopicsOf(const std::string& tcu, const client::UnitAddress& address) const {
    // A unit with nothing but its address is enough, because no topic in forUnit depends on
    // another field. Should one ever do so, this function has to be given that field too.
    client::Unit unit;
    unit.address = address;
    std::vector<std::string> out;
    for (const DiscoveryConfig& d : forUnit(tcu, unit)) out.push_back(d.topic);
    return out;
}

// Counters hang on the bridge alone, so a single availability_topic does and no mode is needed.
// They stay visible while a TCU is offline.
std::vector<DiscoveryConfig> Discovery::forBridge() const {
    struct Counter {
        const char* object;
        const char* name;
        const char* member;
        const char* unit;
        const char* deviceClass;
    };
    static const Counter counters[] = {
        {"uptime", "Uptime", "uptime_s", "s", "duration"},
        {"commands_answered", "Commands answered", "commands_answered", nullptr, nullptr},
        {"commands_refused", "Commands refused", "commands_refused", nullptr, nullptr},
        {"reconnects", "Reconnects", "reconnects", nullptr, nullptr},
    };
    std::vector<DiscoveryConfig> out;
    for (const Counter& k : counters) {
        jsonx::json c = jsonx::json::make(jsonx::json::Object);
        c.member("name") = k.name;
        c.member("unique_id") = topics_.bridgeNode() + "_" + k.object;
        c.member("state_topic") = topics_.stats();
        c.member("value_template") = valueTemplate(k.member);
        if (k.unit) c.member("unit_of_measurement") = k.unit;
        if (k.deviceClass) c.member("device_class") = k.deviceClass;
        // Home Assistant takes a fall in such a value for a restarted count, so a counter
        // beginning again at zero does not show as a negative change.
        c.member("state_class") = "total_increasing";
        c.member("entity_category") = "diagnostic";
        c.member("availability_topic") = topics_.availability();
        c.member("device") = bridgeDevice();
        c.member("origin") = origin();
        out.push_back({topics_.bridgeDiscovery("sensor", k.object), c});
    }
    return out;
}

}  // namespace bridge
