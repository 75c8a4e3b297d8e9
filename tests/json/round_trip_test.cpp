// Reading what the writer wrote gives the value back: the writer's quoting
// and the reader's literal escapes are inverses.
#include "json/jsonx.h"
#include "json/CarriedValue.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

using jsonx::json;
using jsonx::carried;

namespace {

class Generator {
public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    json value(int depth) {
        switch (pick(depth > 0 ? 8 : 6)) {
        case 0: return json::make(json::Null);
        case 1: return json(pick(2) == 1);
        case 2: return json(static_cast<std::int64_t>(rng_()) - static_cast<std::int64_t>(rng_()) * 4096);
        case 3: return json(static_cast<std::uint64_t>(rng_()) << 32 | rng_());
        case 4:
        case 5: return json(text());
        case 6: {
            json a = json::make(json::Array);
            for (int n = pick(5); n > 0; --n) a.append(value(depth - 1));
            return a;
        }
        default: {
            json o = json::make(json::Object);
            for (int n = pick(5); n > 0; --n) {
                if (pick(6) == 0) {
                    o.member(text());  // stays Undefined
                } else {
                    o.setMember(text(), value(depth - 1));
                }
            }
            return o;
        }
        }
    }

private:
    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

    // Bytes that matter to the quoting, white space and punctuation of the
    // grammar, and arbitrary bytes.
    std::string text() {
        static const char special[] = {'"', '\\', '\n', '\r', '\t', ' ', ',', ':', '[', ']', '{', '}', '\0', 'u'};
        std::string s;
        for (int n = pick(12); n > 0; --n) {
            s += pick(3) == 0 ? special[pick(sizeof special)] : static_cast<char>(rng_() & 0xFF);
        }
        return s;
    }

    std::mt19937 rng_;
};

}  // namespace

TEST(JsonRoundTrip, ValuesWithoutRealsReadBackEqual) {
    Generator gen(20240611);
    for (int i = 0; i < 500; ++i) {
        const json v = gen.value(4);
        const std::string text = v.dump();
        SCOPED_TRACE("written: " + text);
        json back;
        ASSERT_NO_THROW(back = json::parse(text));
        EXPECT_EQ(back, carried(v));
        EXPECT_EQ(back.dump(), text);
    }
}

TEST(JsonRoundTrip, WrittenRealsAreStable) {
    const double reals[] = {0.5, 3.0, 1234567.0, 0.0001, 0.00001, -2.5e-7, 1e300,
                            std::numeric_limits<double>::max(), 123456.5, 0.1 + 0.2};
    for (double r : reals) {
        const std::string text = json(r).dump();
        SCOPED_TRACE(text);
        EXPECT_EQ(json::parse(text).dump(), text);
    }
}
