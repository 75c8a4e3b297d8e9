// The driver against the protocol table: the same command names, the same
// connected guard, and every limit of every command's "data" enforced at its
// edges by the real handlers, before anything reaches the TCU.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "FakeChannel.h"
#include "jobs/CommandTable.h"
#include "protocol/Commands.h"

namespace {

using jobstest::FakeChannel;
using protocol::Parameter;
using protocol::Type;

TEST(ProtocolTable, NamesTheSameCommandsAsTheDriver) {
    std::set<std::string> driver, table;
    for (const auto& [name, handler] : jobs::commandTable()) {
        EXPECT_TRUE(static_cast<bool>(handler)) << name;
        driver.insert(name);
    }
    for (const protocol::Command& c : protocol::commands()) table.insert(c.name);
    EXPECT_EQ(driver, table);
}

TEST(ProtocolTable, TheConnectedGuardIsWhereTheTableSaysAndTheExamplesPassIt) {
    for (const protocol::Command& c : protocol::commands()) {
        if (c.endsDriver) continue;  // quit ends the driver on any channel
        SCOPED_TRACE(c.name);
        FakeChannel unplugged;
        unplugged.attached = false;
        jobstest::runCommand(unplugged, jsonx::json::parse(c.example));
        const bool refused = !unplugged.entries("event 2 Not connected to TCU").empty();
        EXPECT_EQ(refused, c.needsConnection);

        FakeChannel ch;
        EXPECT_NO_THROW(jobstest::runCommand(ch, jsonx::json::parse(c.example)));
        EXPECT_TRUE(ch.runner().isRunning());
        EXPECT_FALSE(ch.transcript().empty()) << "the example's job talks to the TCU";
    }
}

// ---- every limit at its edges

struct Case {
    std::string name;
    jsonx::json command;
    std::string refusal;  // empty: accepted
};

// The command with the value under test replaced (nullopt: left out).
using Edit = std::function<jsonx::json(const std::optional<jsonx::json>&)>;

std::string invalid(const std::string& path) { return "Invalid parameter \"" + path + "\""; }
std::string missing(const std::string& path) { return "Mandatory parameter \"" + path + "\" not found"; }

jsonx::json withMember(const jsonx::json& object, const std::string& key, const std::optional<jsonx::json>& value) {
    jsonx::json out = jsonx::json::make(jsonx::json::Object);
    for (const auto& [k, v] : object.members())
        if (k != key) out.member(k) = v;
    if (value) out.member(key) = *value;
    return out;
}

jsonx::json withElement(const jsonx::json& array, std::size_t index, const jsonx::json& value) {
    jsonx::json out = jsonx::json::make(jsonx::json::Array);
    for (std::size_t i = 0; i < array.size(); ++i) out.append(i == index ? value : array.items()[i]);
    return out;
}

jsonx::json arrayOf(const jsonx::json& element, std::size_t count) {
    jsonx::json out = jsonx::json::make(jsonx::json::Array);
    for (std::size_t i = 0; i < count; ++i) out.append(element);
    return out;
}

// The edges of p at path, whose value in the example is current.
void edges(const Parameter& p, const std::string& path, const jsonx::json& current, const Edit& edit,
           std::vector<Case>& out) {
    switch (p.type) {
    case Type::Integer:
        if (p.hasLow()) {
            out.push_back({path + " at its lowest", edit(jsonx::json(static_cast<long long>(p.low))), ""});
            out.push_back({path + " below it", edit(jsonx::json(static_cast<long long>(p.low) - 1)), invalid(path)});
        }
        if (p.hasHigh()) {
            out.push_back({path + " at its highest", edit(jsonx::json(static_cast<long long>(p.high))), ""});
            out.push_back({path + " above it", edit(jsonx::json(static_cast<long long>(p.high) + 1)), invalid(path)});
        }
        out.push_back({path + " an object", edit(jsonx::json::make(jsonx::json::Object)), invalid(path)});
        break;
    case Type::Text:
    case Type::Scalar:
        if (p.minSize > 0) {
            out.push_back({path + " at its shortest", edit(jsonx::json(std::string(p.minSize, 'A'))), ""});
            out.push_back({path + " shorter", edit(jsonx::json(std::string(p.minSize - 1, 'A'))), invalid(path)});
        }
        if (p.maxSize != protocol::kNoMaxSize) {
            out.push_back({path + " at its longest", edit(jsonx::json(std::string(p.maxSize, 'A'))), ""});
            out.push_back({path + " longer", edit(jsonx::json(std::string(p.maxSize + 1, 'A'))), invalid(path)});
        }
        if (p.characters == protocol::Characters::NoControl) {
            out.push_back({path + " with a CR", edit(jsonx::json("A\rB")), invalid(path)});
            out.push_back({path + " with DEL", edit(jsonx::json("A\x7F")), invalid(path)});
            out.push_back({path + " with UTF-8", edit(jsonx::json("\xC3\xA4")), ""});
        }
        out.push_back({path + " an array", edit(jsonx::json::make(jsonx::json::Array)), invalid(path)});
        break;
    case Type::Boolean:
        break;
    case Type::Object:
        out.push_back({path + " a number", edit(jsonx::json(5)), invalid(path)});
        for (const Parameter& m : p.members) {
            const Edit inner = [edit, current, key = m.name](const std::optional<jsonx::json>& v) {
                return edit(withMember(current, key, v));
            };
            edges(m, protocol::memberPath(path, m.name), current.find(m.name), inner, out);
        }
        break;
    case Type::Array: {
        out.push_back({path + " an object", edit(jsonx::json::make(jsonx::json::Object)), invalid(path)});
        const jsonx::json first = current.items().empty() ? jsonx::json() : current.items().front();
        if (p.minSize > 0) {
            out.push_back({path + " at its fewest", edit(arrayOf(first, p.minSize)), ""});
            out.push_back({path + " with fewer", edit(arrayOf(first, p.minSize - 1)), invalid(path)});
        }
        if (p.maxSize != protocol::kNoMaxSize) {
            out.push_back({path + " at its most", edit(arrayOf(first, p.maxSize)), ""});
            out.push_back({path + " with more", edit(arrayOf(first, p.maxSize + 1)), invalid(path)});
        }
        // Every element is checked; the last one stands for them.
        if (!current.items().empty()) {
            const std::size_t last = current.size() - 1;
            const Edit inner = [edit, current, last](const std::optional<jsonx::json>& v) {
                return edit(withElement(current, last, v.value_or(jsonx::json())));
            };
            edges(p.element(), protocol::elementPath(path, last), current.items()[last], inner, out);
        }
        break;
    }
    }
    if (p.required) {
        out.push_back({path + " absent", edit(std::nullopt), missing(path)});
        out.push_back({path + " null", edit(jsonx::json::make(jsonx::json::Null)), missing(path)});
    } else if (p.absentIsZero) {
        const bool zeroFits = p.low <= 0 && p.high >= 0;
        out.push_back({path + " absent", edit(std::nullopt), zeroFits ? "" : invalid(path)});
    }
}

std::vector<Case> allEdges() {
    std::vector<Case> out;
    for (const protocol::Command& c : protocol::commands()) {
        if (!c.data) continue;
        const jsonx::json example = jsonx::json::parse(c.example);
        const Edit edit = [example](const std::optional<jsonx::json>& v) { return withMember(example, "data", v); };
        std::vector<Case> cases;
        edges(*c.data, "data", example.find("data"), edit, cases);
        for (Case& k : cases) out.push_back({c.name + ": " + k.name, std::move(k.command), std::move(k.refusal)});
    }
    return out;
}

TEST(ProtocolTable, EveryLimitHoldsAtItsEdgesInTheDriversChecks) {
    const std::vector<Case> cases = allEdges();
    ASSERT_GT(cases.size(), 50u) << "the walk found the table's limits";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.command.dump());
        FakeChannel ch;
        std::string refusal;
        try {
            jobstest::runCommand(ch, c.command);
        } catch (const std::exception& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, c.refusal);
        if (c.refusal.empty()) {
            EXPECT_TRUE(ch.runner().isRunning());
        } else {
            EXPECT_TRUE(ch.transcript().empty()) << "nothing reaches the TCU";
            EXPECT_FALSE(ch.runner().isRunning());
        }
    }
}

}  // namespace
