// Kinds, ownership and the structure operations of jsonx::json.
#include "json/jsonx.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using jsonx::json;

namespace {

json object(std::initializer_list<std::pair<const char*, json>> members) {
    json v = json::make(json::Object);
    for (const auto& m : members) v.setMember(m.first, m.second);
    return v;
}

json array(std::initializer_list<json> items) {
    json v = json::make(json::Array);
    for (const auto& i : items) v.append(i);
    return v;
}

}  // namespace

TEST(JsonConstruction, EachSourceTypeGivesItsKind) {
    struct Case {
        const char* name;
        json value;
        json::Kind kind;
    };
    const Case cases[] = {
        {"default", json(), json::Undefined},
        {"std::string", json(std::string("x")), json::String},
        {"char pointer", json("x"), json::String},
        {"int64", json(std::int64_t{-1}), json::Integer},
        {"uint64", json(std::uint64_t{1}), json::Unsigned},
        {"int", json(1), json::Integer},
        {"unsigned", json(1u), json::Unsigned},
        {"long long", json(1LL), json::Integer},
        {"unsigned long long", json(1ULL), json::Unsigned},
        {"bool", json(true), json::Boolean},
        {"double", json(0.5), json::Real},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.kind(), c.kind);
    }
}

TEST(JsonConstruction, KindNumbersAreFixed) {
    EXPECT_EQ(json::Undefined, 0);
    EXPECT_EQ(json::Null, 1);
    EXPECT_EQ(json::Boolean, 2);
    EXPECT_EQ(json::Integer, 3);
    EXPECT_EQ(json::Unsigned, 4);
    EXPECT_EQ(json::Real, 5);
    EXPECT_EQ(json::String, 6);
    EXPECT_EQ(json::Array, 7);
    EXPECT_EQ(json::Object, 8);
}

TEST(JsonConstruction, AssignmentReplacesKindAndPayload) {
    json v = array({json(1), json("a")});
    v = std::string("text");
    EXPECT_EQ(v.kind(), json::String);
    EXPECT_EQ(v.text(), "text");
    v = "other";  // a String stays a String, its text replaced
    EXPECT_EQ(v.text(), "other");
    v = std::int64_t{-3};
    EXPECT_EQ(v.kind(), json::Integer);
    EXPECT_EQ(v.toInt(), -3);
    v = std::uint64_t{7};
    EXPECT_EQ(v.kind(), json::Unsigned);
    v = true;
    EXPECT_EQ(v.kind(), json::Boolean);
    v = 2.5;
    EXPECT_EQ(v.kind(), json::Real);
    v = 4;
    EXPECT_EQ(v.kind(), json::Integer);
    v = 4u;
    EXPECT_EQ(v.kind(), json::Unsigned);
}

TEST(JsonOwnership, CopiesAreDeep) {
    json original = object({{"list", array({json("a"), object({{"k", json(1)}})})}});
    json copy = original;
    copy.member("list").element(1).member("k") = 2;
    copy.member("list").element(0) = "changed";
    EXPECT_EQ(original.dump(), R"({"list":["a",{"k":1}]})");
    EXPECT_EQ(copy.dump(), R"({"list":["changed",{"k":2}]})");

    json assigned;
    assigned = original;
    original.member("list").clear();
    EXPECT_EQ(assigned.dump(), R"({"list":["a",{"k":1}]})");
}

TEST(JsonOwnership, MoveLeavesTheSourceUndefined) {
    json source = object({{"a", json("x")}});
    json target(std::move(source));
    EXPECT_EQ(source.kind(), json::Undefined);
    EXPECT_EQ(target.dump(), R"({"a":"x"})");

    json assigned = json(5);
    assigned = std::move(target);
    EXPECT_EQ(target.kind(), json::Undefined);
    EXPECT_EQ(assigned.dump(), R"({"a":"x"})");
}

TEST(JsonOwnership, AssigningAPartOfItselfKeepsThePart) {
    json v = object({{"a", object({{"b", json("deep")}})}});
    v = v.find("a");
    EXPECT_EQ(v.dump(), R"({"b":"deep"})");

    json w = object({{"a", array({json(1), json(2)})}});
    w = std::move(w.member("a"));
    EXPECT_EQ(w.dump(), "[1,2]");

    json self = array({json(1)});
    const json& alias = self;
    self = alias;
    EXPECT_EQ(self.dump(), "[1]");
}

TEST(JsonOwnership, ClearReleasesToUndefined) {
    for (json v : {json(), json::make(json::Null), json(true), json(1), json(1u), json(1.0), json("s"),
                   array({json(1)}), object({{"a", json(1)}})}) {
        SCOPED_TRACE(v.kind());
        v.clear();
        EXPECT_EQ(v.kind(), json::Undefined);
        EXPECT_EQ(v.size(), 0u);
    }
}

TEST(JsonOwnership, MakeGivesEmptyPayloads) {
    EXPECT_EQ(json::make(json::Null).dump(), "null");
    EXPECT_EQ(json::make(json::Boolean).dump(), "false");
    EXPECT_EQ(json::make(json::Integer).dump(), "0");
    EXPECT_EQ(json::make(json::String).dump(), "\"\"");
    EXPECT_EQ(json::make(json::Array).dump(), "[]");
    EXPECT_EQ(json::make(json::Object).dump(), "{}");
    EXPECT_EQ(json::make(json::Undefined).kind(), json::Undefined);
}

TEST(JsonSharedConstants, HaveTheirKinds) {
    EXPECT_EQ(jsonx::undefinedValue().kind(), json::Undefined);
    EXPECT_EQ(jsonx::nullValue().kind(), json::Null);
    EXPECT_TRUE(jsonx::emptyText().empty());
    EXPECT_EQ(&json(5).text(), &jsonx::emptyText());
}

TEST(JsonSize, CountsByKind) {
    json withUndefined = object({{"a", json(1)}});
    withUndefined.member("b");
    struct Case {
        const char* name;
        json value;
        std::size_t size;
    };
    const Case cases[] = {
        {"undefined", json(), 0},
        {"null", json::make(json::Null), 1},
        {"boolean", json(false), 1},
        {"integer", json(0), 1},
        {"string", json(""), 1},
        {"empty array", json::make(json::Array), 0},
        {"array", array({json(1), json(2), json(3)}), 3},
        {"empty object", json::make(json::Object), 0},
        {"object with an undefined member", withUndefined, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.size(), c.size);
    }
    EXPECT_EQ(withUndefined.toInt(), 2);  // the conversions count every member
}

TEST(JsonFind, MissingOrNonObjectGivesSharedUndefinedAndChangesNothing) {
    const json obj = object({{"a", json(1)}});
    EXPECT_EQ(&obj.find("missing"), &jsonx::undefinedValue());
    EXPECT_EQ(obj.find("a").toInt(), 1);
    EXPECT_EQ(obj.size(), 1u);

    const json text("x");
    EXPECT_EQ(&text.find("0"), &jsonx::undefinedValue());
    EXPECT_EQ(text.kind(), json::String);
}

TEST(JsonMember, InsertsAnUndefinedMemberThatIsNotWritten) {
    json obj = object({{"a", json(1)}});
    json& added = obj.member("b");
    EXPECT_EQ(added.kind(), json::Undefined);
    EXPECT_EQ(obj.toObject().size(), 2u);
    EXPECT_EQ(obj.dump(), R"({"a":1})");
    added = "now";
    EXPECT_EQ(obj.dump(), R"({"a":1,"b":"now"})");
}

TEST(JsonMember, ConvertsANonObjectWhileSetMemberDiscardsIt) {
    json converted("x");
    converted.member("k") = 1;
    EXPECT_EQ(converted.dump(), R"({"0":"x","k":1})");

    json discarded("x");
    discarded.setMember("k", json(1));
    EXPECT_EQ(discarded.dump(), R"({"k":1})");

    json fromArray = array({json("a"), json("b")});
    fromArray.member("z") = true;
    EXPECT_EQ(fromArray.dump(), R"({"0":"a","1":"b","z":true})");
}

TEST(JsonSetMember, ReplacesAnEqualKeyAndCopiesTheValue) {
    json obj;
    json value = array({json(1)});
    obj.setMember("a", value);
    obj.setMember("a", json("second"));
    value.append(json(2));
    EXPECT_EQ(obj.dump(), R"({"a":"second"})");
    obj.setMember("b", value);
    value.clear();
    EXPECT_EQ(obj.dump(), R"({"a":"second","b":[1,2]})");

    // A value taken from the object itself.
    obj.setMember("c", obj.find("b"));
    EXPECT_EQ(obj.dump(), R"({"a":"second","b":[1,2],"c":[1,2]})");
}

TEST(JsonElement, GrowsWithUndefinedAndConvertsNonArrays) {
    json empty = json::make(json::Array);
    json& third = empty.element(2);
    EXPECT_EQ(empty.toArray().size(), 3u);
    for (const json& e : empty.items()) EXPECT_EQ(e.kind(), json::Undefined);
    EXPECT_EQ(&third, &empty.items()[2]);
    third = 5;
    EXPECT_EQ(empty.items()[2].toInt(), 5);

    json number(7);
    number.element(1) = "b";
    EXPECT_EQ(number.dump(), R"([7,"b"])");

    json existing = array({json(1), json(2)});
    EXPECT_EQ(existing.element(0).toInt(), 1);
    EXPECT_EQ(existing.size(), 2u);
}

TEST(JsonAppend, SkipsUndefinedAndDiscardsNonArrays) {
    json arr = array({json(1)});
    arr.append(json());
    EXPECT_EQ(arr.dump(), "[1]");

    json text("x");
    text.append(json());
    EXPECT_EQ(text.kind(), json::Array);
    EXPECT_EQ(text.size(), 0u);

    json obj = object({{"a", json(1)}});
    obj.append(json("b"));
    EXPECT_EQ(obj.dump(), R"(["b"])");

    // Appending an array to itself appends a copy of what it held.
    json self = array({json(1), json(2)});
    self.append(self);
    EXPECT_EQ(self.dump(), "[1,2,[1,2]]");
    json moved = array({json(1)});
    json element("m");
    moved.append(std::move(element));
    EXPECT_EQ(moved.dump(), R"([1,"m"])");
    EXPECT_EQ(element.kind(), json::Undefined);
}

TEST(JsonText, GivesTheStoredTextOrTheSharedEmptyText) {
    EXPECT_EQ(json("abc").text(), "abc");
    EXPECT_EQ(&json().text(), &jsonx::emptyText());
    EXPECT_EQ(&json(12).text(), &jsonx::emptyText());  // no conversion
}

TEST(JsonInPlace, AsTextOnAnAbsentMemberLeavesAnEmptyString) {
    json response = object({{"ch", json(0)}});
    EXPECT_EQ(response.member("id").asText(), "");
    EXPECT_EQ(response.find("id").kind(), json::String);
    EXPECT_EQ(response.dump(), R"({"ch":0,"id":""})");
}

TEST(JsonInPlace, ConvertsOnceAndWritesThrough) {
    json v("42");
    std::int64_t& n = v.asInt();
    EXPECT_EQ(n, 42);
    EXPECT_EQ(v.kind(), json::Integer);
    n = 43;
    EXPECT_EQ(v.toInt(), 43);

    json flag(0);
    EXPECT_FALSE(flag.asBool());
    EXPECT_EQ(flag.kind(), json::Boolean);
    flag.asBool() = true;
    EXPECT_EQ(flag.dump(), "true");

    json number(std::uint64_t{12});
    EXPECT_EQ(number.asText(), "12");
    EXPECT_EQ(number.kind(), json::String);
    number.asText() += "3";
    EXPECT_EQ(number.dump(), "\"123\"");

    json already(true);
    EXPECT_EQ(&already.asBool(), &already.asBool());
}

TEST(JsonEquality, ComparesKindAndPayloadDeeply) {
    EXPECT_EQ(object({{"a", array({json(1)})}}), object({{"a", array({json(1)})}}));
    EXPECT_NE(object({{"a", array({json(1)})}}), object({{"a", array({json(2)})}}));
    EXPECT_NE(json(1), json(1u));
    EXPECT_NE(json("1"), json(1));
    EXPECT_EQ(json(), json());
}
