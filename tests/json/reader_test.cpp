// The lenient reader: accepted texts, failure messages with line and column,
// the nesting bound, and what it leaves in the stream.
#include "json/jsonx.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>

using jsonx::json;

namespace {

json readStream(const std::string& text) {
    std::istringstream in(text);
    // The value starts out as a string so that read has to replace it. With an empty text the
    // result must be Undefined, not the old content.
    json v("previous content");
    v.read(in);
    return v;
}

// The message of the failure, from the stream reader and from parse(); both
// must agree, and a failed read leaves the value Undefined.
std::string failureOf(const std::string& text) {
    // The placeholder is returned when nothing was thrown, so the caller's comparison fails with a
    // readable text. Only runtime_error is caught: a std::out_of_range from a number conversion is
    // a logic_error and would escape, so the reader has to turn range errors into its own syntax
    // error.
    std::string streamMessage = "<no failure>";
    json v("previous content");
    std::istringstream in(text);
    try {
        v.read(in);
    } catch (const std::runtime_error& e) {
        streamMessage = e.what();
    }
    EXPECT_EQ(v.kind(), json::Undefined) << "value after a failed read";
    std::string textMessage = "<no failure>";
    try {
        json::parse(text);
    } catch (const std::runtime_error& e) {
        textMessage = e.what();
    }
    EXPECT_EQ(streamMessage, textMessage) << "stream and text readers differ";
    return streamMessage;
}

}  // namespace

TEST(JsonReader, AcceptsTheLenientGrammar) {
    struct Case {
        const char* name;
        std::string text;
        json::Kind kind;
        std::string written;
    };
    const Case cases[] = {
        {"empty stream", "", json::Undefined, ""},
        {"only white space", " \t\r\n\v\f", json::Undefined, ""},
        {"lone comma", ",", json::Undefined, ""},
        {"lone closing bracket", "]", json::Undefined, ""},
        {"lone closing brace", "}", json::Undefined, ""},
        {"null", "null", json::Null, "null"},
        {"true", " true ", json::Boolean, "true"},
        {"false", "false", json::Boolean, "false"},
        {"unsigned", "7", json::Unsigned, "7"},
        {"leading zeros", "007", json::Unsigned, "7"},
        {"largest unsigned", "18446744073709551615", json::Unsigned, "18446744073709551615"},
        {"negative", "-7", json::Integer, "-7"},
        {"plus sign", "+7", json::Integer, "7"},
        {"minus zero", "-0", json::Integer, "0"},
        {"smallest integer", "-9223372036854775808", json::Integer, "-9223372036854775808"},
        {"largest signed", "+9223372036854775807", json::Integer, "9223372036854775807"},
        {"real with point", "7.0", json::Real, "7"},
        {"real with exponent", "7e3", json::Real, "7000"},
        {"negative real", "-0.5", json::Real, "-0.5"},
        {"real with signed exponent", "1.5E-2", json::Real, "0.015"},
        {"string", "\"abc\"", json::String, "\"abc\""},
        {"escaped quote kept", R"("a\"b")", json::String, R"("a\"b")"},
        {"escapes not translated", R"("a\nb\u0041\/")", json::String, R"("anbu0041/")"},
        {"escaped backslash", R"("\\")", json::String, R"("\\")"},
        {"string across a line feed", "\"a\nb\"", json::String, "\"a\nb\""},
        {"string with high bytes", "\"\xc3\xa9\"", json::String, "\"\xc3\xa9\""},
        {"empty array", "[]", json::Array, "[]"},
        {"spaced array", " [ 1 , 2 ] ", json::Array, "[1,2]"},
        {"missing comma", "[1 2]", json::Array, "[1,2]"},
        {"trailing comma", "[1,2,]", json::Array, "[1,2]"},
        {"only a comma", "[,]", json::Array, "[]"},
        {"many commas", "[,,1,,]", json::Array, "[1]"},
        {"nested arrays", "[[],[[]]]", json::Array, "[[],[[]]]"},
        {"empty object", "{}", json::Object, "{}"},
        {"spaced object", " { \"a\" : 1 } ", json::Object, R"({"a":1})"},
        {"missing comma between members", R"({"a":1 "b":2})", json::Object, R"({"a":1,"b":2})"},
        {"trailing comma in object", R"({"a":1,})", json::Object, R"({"a":1})"},
        {"repeated key keeps the last", R"({"a":1,"a":2})", json::Object, R"({"a":2})"},
        {"member without value", R"({"a":})", json::Object, "{}"},
        {"command", R"({"cmd":"getRTC","id":"7","ch":0})", json::Object, R"({"ch":0,"cmd":"getRTC","id":"7"})"},
        {"trailing bytes ignored", R"({"a":1}garbage})", json::Object, R"({"a":1})"},
        {"second value ignored", "1 2", json::Unsigned, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json fromStream;
        // The assertion wraps the read so that an unexpected exception is reported together with
        // the name of its row.
        ASSERT_NO_THROW(fromStream = readStream(c.text));
        EXPECT_EQ(fromStream.kind(), c.kind);
        EXPECT_EQ(fromStream.dump(), c.written);
        json fromText;
        ASSERT_NO_THROW(fromText = json::parse(c.text));
        // Both entry points must build equal values. Together with the kind and text checks above,
        // this holds parse to the same table without repeating them.
        EXPECT_EQ(fromText, fromStream);
    }
}

TEST(JsonReader, ReadsALoneSurrogateEscapeAsTheReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* name;
        std::string text;
        std::string value;
    };
    const Case cases[] = {
        {"high surrogate at the end", R"("x\ud800")", "x" + fffd},
        {"upper-case digits", R"("\uDBFFy")", fffd + "y"},
        {"low surrogate alone", R"("\udc00y")", fffd + "y"},
        {"low before high", R"("\udc00\ud800")", fffd + fffd},
        {"two high ones", R"("\ud800\ud800")", fffd + fffd},
        {"high before another escape", R"("\ud800\n")", fffd + "n"},
        {"high before an escaped quote", R"("\ud800\"")", fffd + "\""},
        {"high before an escaped backslash", R"("\ud800\\ud800")", fffd + "\\ud800"},
        {"high before a short escape", R"("\ud800\u12")", fffd + "u12"},
        {"high before a plain escape", R"("\ud800\u0041")", fffd + "u0041"},
        {"high, high, low: the pair keeps its letters", R"("\ud800\udbff\udc00")", fffd + "udbffudc00"},
        {"in a key", R"({"\ud800":1})", ""},
        // No other escape changes.
        {"a pair keeps its letters", R"("\ud83d\ude00")", "ud83dude00"},
        {"an ordinary escape keeps its letters", R"("\u0041\u00e9")", "u0041u00e9"},
        {"just below the surrogates", R"("\ud7ff")", "ud7ff"},
        {"just above the surrogates", R"("\ue000")", "ue000"},
        {"too few digits", R"("\ud80")", "ud80"},
        {"not hexadecimal", R"("\ud8g0")", "ud8g0"},
        {"an escaped backslash before u", R"("\\ud800")", "\\ud800"},
        {"a surrogate without its backslash", R"("ud800")", "ud800"},
        {"the raw bytes of a surrogate stay", "\"\xED\xA0\x80\"", "\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json v;
        ASSERT_NO_THROW(v = json::parse(c.text));
        // The row for a key yields an object, whose key is checked instead of a text; its empty
        // value column is not used.
        if (v.kind() == json::Object) {
            // There must be one member before begin() is dereferenced, so this check ends the test
            // if it fails.
            ASSERT_EQ(v.members().size(), 1u);
            EXPECT_EQ(v.members().begin()->first, fffd);
        } else {
            EXPECT_EQ(v.text(), c.value);
        }
        EXPECT_EQ(readStream(c.text), v);
        // What the writer makes of it reads back the same.
        EXPECT_EQ(json::parse(v.dump()), v);
    }
    // The column is that of the last byte read. The quote and the six bytes of the escape make 7,
    // and the extra backslash in the next case makes 8. Looking ahead for the second half of a
    // pair must not hide the end of the text or shift this count.
    EXPECT_EQ(failureOf(R"("\ud800)"), "Syntax error Premature EOF in line 1, column 7");
    EXPECT_EQ(failureOf(R"("\ud800\)"), "Syntax error Premature EOF in line 1, column 8");
}

TEST(JsonReader, QuotesALongUnexpectedTokenByItsStart) {
    // The quoted token is cut after 256 bytes and marked with dots; one of exactly 256 bytes is
    // quoted whole. The column is still 300, because the token is read to its end before it is
    // judged.
    EXPECT_EQ(failureOf(std::string(300, 'x')),
              "Syntax error Unexpected token: \"" + std::string(256, 'x') + "...\" in line 1, column 300");
    EXPECT_EQ(failureOf(std::string(256, 'x')),
              "Syntax error Unexpected token: \"" + std::string(256, 'x') + "\" in line 1, column 256");
}

TEST(JsonReader, KeepsNumberValuesExactly) {
    // The two extreme integers would be rounded if they passed through a double, so comparing them
    // exactly shows that they are read as integers.
    EXPECT_EQ(json::parse("18446744073709551615").toUInt(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(json::parse("-9223372036854775808").toInt(), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(json::parse("0.1").toReal(), 0.1);
    EXPECT_EQ(json::parse("-2.5e-3").toReal(), -0.0025);
    const json member = json::parse(R"({"a":})");
    // size() leaves out the Undefined member, while toInt() counts it, and members() still holds
    // the key. Code that uses size() to learn whether a key was present gets a different answer
    // here.
    EXPECT_EQ(member.size(), 0u);
    EXPECT_EQ(member.toInt(), 1);
    EXPECT_EQ(member.members().at("a").kind(), json::Undefined);
}

TEST(JsonReader, FailuresNameTheirLineAndColumn) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"unfinished array", "[1,2", "Syntax error Premature EOF in line 1, column 4"},
        {"unfinished object", R"({"a":1)", "Syntax error Premature EOF in line 1, column 6"},
        {"unfinished string", "\"abc", "Syntax error Premature EOF in line 1, column 4"},
        {"backslash at the end", "\"ab\\", "Syntax error Premature EOF in line 1, column 4"},
        {"object ends after its key", R"({"a")", "Syntax error Expected ':', got '\xff' in line 1, column 4"},
        {"missing colon", R"({"a" 1})", "Syntax error Expected ':', got '1' in line 1, column 6"},
        {"key without quote", "{a:1}", "Syntax error Expected '\"', got 'a' in line 1, column 2"},
        {"closing bracket in object", R"({"a":1])", "Syntax error Expected '\"', got ']' in line 1, column 7"},
        {"brace after element", "[1}", "Syntax error Unexpected '}' in array in line 1, column 3"},
        {"brace in empty array", "[}", "Syntax error Unexpected '}' in array in line 1, column 2"},
        {"brace after comma", "[1,}", "Syntax error Unexpected '}' in array in line 1, column 4"},
        {"upper-case null", "NULL", "Syntax error Unexpected token: \"NULL\" in line 1, column 4"},
        {"plus with point", "+7.0", "Syntax error Unexpected token: \"+7.0\" in line 1, column 4"},
        {"leading point", ".5", "Syntax error Unexpected token: \".5\" in line 1, column 2"},
        {"trailing point", "7.", "Syntax error Unexpected token: \"7.\" in line 1, column 2"},
        {"leading zero in a real", "01.5", "Syntax error Unexpected token: \"01.5\" in line 1, column 4"},
        {"colon inside a token", "[a:b]", "Syntax error Unexpected token: \"a:b\" in line 1, column 5"},
        {"unsigned too large", "18446744073709551616",
         "Syntax error stoull argument out of range in line 1, column 20"},
        {"signed too large", "+9223372036854775808", "Syntax error stoll argument out of range in line 1, column 20"},
        {"signed too small", "-9223372036854775809", "Syntax error stoll argument out of range in line 1, column 20"},
        {"real too large", "1e400", "Syntax error stod argument out of range in line 1, column 5"},
        {"real too small", "-1e400", "Syntax error stod argument out of range in line 1, column 6"},
        {"real underflows", "1e-400", "Syntax error stod argument out of range in line 1, column 6"},
        {"error on a later line", "[\n1,\n2", "Syntax error Premature EOF in line 3, column 1"},
        {"line count goes on inside strings", "{\"a\":\"x\ny\"\n\"b\" 2}",
         "Syntax error Expected ':', got '2' in line 3, column 5"},
        {"line feed is column 0", "[1,\n", "Syntax error Premature EOF in line 2, column 0"},
        {"first byte a line feed", "\n{", "Syntax error Premature EOF in line 2, column 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failureOf(c.text), c.message);
    }
}

TEST(JsonReader, NestingIsBoundedAt512Levels) {
    // The bound is inclusive: 512 open levels are read and written back unchanged.
    const std::string deepest = std::string(512, '[') + std::string(512, ']');
    const json v = json::parse(deepest);
    EXPECT_EQ(v.dump(), deepest);

    std::string objects;
    // Each round opens one object under the key k, so the innermost 1 sits at level 512, and 512
    // braces close them again.
    for (int i = 0; i < 512; ++i) objects += "{\"k\":";
    objects += "1" + std::string(512, '}');
    EXPECT_EQ(json::parse(objects).dump(), objects);

    // The failure comes at the bracket that opens level 513, before the end of the text could be
    // noticed.
    EXPECT_EQ(failureOf(std::string(513, '[')), "Syntax error Nesting deeper than 512 levels in line 1, column 513");
    // Arrays and objects share one count. The object takes level 1 and five bytes, so the 512th
    // bracket after it opens level 513 at column 5 + 512 = 517.
    EXPECT_EQ(failureOf("{\"a\":" + std::string(512, '[')),
              "Syntax error Nesting deeper than 512 levels in line 1, column 517");
}

TEST(JsonReader, AMillionOpeningBracketsFailInsteadOfExhaustingTheStack) {
    for (char open : {'[', '{'}) {
        SCOPED_TRACE(open);
        std::string text(1000000, open);
        // Repeated braces would already fail at the second one, where a quote is expected. Each
        // level therefore needs a key and a colon, and the empty key keeps that to four bytes.
        if (open == '{') {
            text.clear();
            for (int i = 0; i < 200000; ++i) text += "{\"\":";
        }
        const std::string message = failureOf(text);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix check. The column is left open because it differs between the two texts: a level
        // takes one byte with brackets and four with objects.
        EXPECT_EQ(message.rfind("Syntax error Nesting deeper than 512 levels in line 1, column ", 0), 0u) << message;
    }
}

TEST(JsonReader, ConsumesAtMostOneByteAfterTheValue) {
    struct Case {
        const char* text;
        const char* rest;
    };
    // After the value one more byte is taken if there is one, whatever it is: x, a blank and \x02
    // all disappear. For a number that byte is the one that ends it, so "12,34" leaves "34".
    const Case cases[] = {
        {R"({"a":1}xyz)", "yz"},
        {"[1] [2]", "[2]"},
        {"\"s\"\x02{", "{"},
        {"12,34", "34"},
        {"12", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        json v;
        v.read(in);
        // This iterator reads raw bytes and skips no white space, so the rest is exact. The extra
        // parentheses round the first argument keep the line from being parsed as a function
        // declaration.
        const std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(rest, c.rest);
    }
}

TEST(JsonReader, ReadsSuccessiveValuesFromOneStream) {
    // The blank between the values is needed: it is the byte that the first read takes after its
    // closing bracket. Without it the opening brace of the second value would be lost.
    std::istringstream in("[1] {\"a\":2} ");
    json first;
    first.read(in);
    json second;
    second.read(in);
    EXPECT_EQ(first.dump(), "[1]");
    EXPECT_EQ(second.dump(), "{\"a\":2}");
    json third("x");
    third.read(in);
    // The second read took the trailing blank, so the third finds nothing. It reports that as
    // Undefined, replacing the old string, and not as an error; callers can use this to notice the
    // end of a stream.
    EXPECT_EQ(third.kind(), json::Undefined);
    EXPECT_TRUE(in.eof());
}

TEST(JsonReader, ParseWholeRefusesAnythingButWhiteSpaceAfterTheValue) {
    struct Case {
        const char* name;
        std::string text;
        std::string message;  // empty: accepted
    };
    // The position is that of the first byte after the value that isn't white space. The first
    // object takes 25 bytes and the blank one more, so the second brace is column 27. Bytes that
    // aren't printable ASCII are shown in hexadecimal, and for a character of several bytes only
    // the first is named, here 0xc3. The NUL is added as a single char because a literal would end
    // there.
    const Case cases[] = {
        {"object alone", R"({"a":1})", ""},
        {"white space around", " \t{\"a\":1}\r\n ", ""},
        {"a bare number", "12", ""},
        {"a second object", R"({"cmd":"getRTC","id":"a"} {"cmd":"quit"})",
         "Syntax error Text after the value: '{' in line 1, column 27"},
        {"a byte straight after", R"({"a":1}x)", "Syntax error Text after the value: 'x' in line 1, column 8"},
        {"after a line feed", "[1]\n,", "Syntax error Text after the value: ',' in line 2, column 1"},
        {"a NUL", std::string("{}") + '\0' + "{}", "Syntax error Text after the value: byte 0x00 in line 1, column 3"},
        {"a byte above ASCII", "{}\xc3\xa9", "Syntax error Text after the value: byte 0xc3 in line 1, column 3"},
        {"a number then more", "12 34", "Syntax error Text after the value: '3' in line 1, column 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string message;
        try {
            const json v = json::parseWhole(c.text);
            EXPECT_EQ(v, json::parse(c.text)) << "the value itself is read as parse reads it";
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        // The message stays empty when nothing was thrown, so one comparison covers accepted and
        // refused rows alike.
        EXPECT_EQ(message, c.message);
    }
}

// An array's elements one at a time: the same values, the same leniency and
// the same failures as parse(); no array is told, and what the caller's
// handler throws is its own.
TEST(JsonReader, ParseElementsHandsOutWhatParseReads) {
    const std::string texts[] = {
        R"([{"a":1}, [2, 3], "x", 4, null])",
        " [ ] ",
        "[1 2,,3,]",            // missing and extra commas, as parse takes them
        "[[1,2],{\"b\":[3]}] trailing",  // parse stops at the end of the value too
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // The target must be an array from the start. For " [ ] " the handler isn't called, and an
        // Undefined value would not equal the empty array that parse returns.
        json got = json::make(json::Array);
        EXPECT_TRUE(json::parseElements(text, [&got](json&& element) { got.append(std::move(element)); }));
        EXPECT_EQ(got, json::parse(text));
    }
    int calls = 0;
    // A text whose value is not an array is reported by the return value, without an exception and
    // without a call of the handler. The array inside the object is not searched for.
    EXPECT_FALSE(json::parseElements(R"({"a":[1,2]})", [&calls](json&&) { ++calls; }));
    EXPECT_EQ(calls, 0);

    for (const std::string text : {"[1, {\"a\" 2}]", "[1, 2", "[1, }]"}) {
        SCOPED_TRACE(text);
        std::string message = "<no failure>";
        try {
            json::parseElements(text, [](json&&) {});
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        // The messages include line and column, so reading element by element must count positions
        // just as a whole read does.
        EXPECT_EQ(message, failureOf(text));
    }

    // This type has no base class, so code that catches standard exceptions to turn them into
    // syntax errors can't intercept it. The handler's exception has to arrive here unchanged.
    struct Refused {
        int at;
    };
    int seen = 0;
    try {
        json::parseElements("[1, 2, 3]", [&seen](json&& element) {
            ++seen;
            // The throw comes in the second call, with seen already at 2. Element 3 must not be
            // handed out after that, so the counter still reads 2 at the end.
            if (element.toInt() == 2) throw Refused{seen};
        });
        ADD_FAILURE() << "the handler's exception was lost";
    } catch (const Refused& r) {
        EXPECT_EQ(r.at, 2);
    }
    EXPECT_EQ(seen, 2) << "no element after the handler failed";
}
