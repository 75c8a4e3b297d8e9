// The compact writer: every protocol message is produced here byte for byte.
// The text is appended into one string and handed to the stream in one write.
#include "json/jsonx.h"

#include "json/Diagnostic.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <locale>
#include <ostream>
#include <sstream>

namespace jsonx {

namespace {

// How numbers are rendered: by default like a stream with the default format
// (integers in decimal, reals like "%g"); otherwise through a stream that
// carries the caller's format.
class Writer {
public:
    explicit Writer(std::string& out, const std::ios_base* format = nullptr)
        : out_(out), format_(format) {}

    void value(const json& v) {
        switch (v.kind()) {
        case json::Undefined: break;
        case json::Null: out_ += "null"; break;
        case json::Boolean: out_ += v.toBool() ? "true" : "false"; break;
        case json::Integer: integer(v.toInt()); break;
        case json::Unsigned: integer(v.toUInt()); break;
        case json::Real: real(v.toReal()); break;
        case json::String: quoted(v.text()); break;
        case json::Array: array(v.items()); break;
        case json::Object: object(v.members()); break;
        default: reportInvalidKind(v.kind()); break;
        }
    }

private:
    template <typename T>
    void integer(T n) {
        if (format_) {
            formatted(n);
            return;
        }
        char buf[24];
        const auto r = std::to_chars(buf, buf + sizeof buf, n);
        out_.append(buf, r.ptr);
    }

    void real(double x) {
        // JSON has no spelling for infinities and NaN; null keeps the text valid.
        if (!std::isfinite(x)) {
            out_ += "null";
            return;
        }
        if (format_) {
            formatted(x);
            return;
        }
        char buf[32];
        const int n = std::snprintf(buf, sizeof buf, "%.6g", x);
        out_.append(buf, static_cast<std::size_t>(n));
    }

    template <typename T>
    void formatted(T n) {
        std::ostringstream s;
        s.flags(format_->flags());
        s.precision(format_->precision());
        s.imbue(format_->getloc());
        s << n;
        out_ += s.str();
    }

    // Only the backslash and the double quote are escaped; every other byte
    // is copied as it is.
    void quoted(const std::string& text) {
        out_ += '"';
        const char* p = text.data();
        const char* const end = p + text.size();
        const char* run = p;
        for (; p != end; ++p) {
            if (*p == '"' || *p == '\\') {
                out_.append(run, p);
                out_ += '\\';
                run = p;  // the byte itself goes out with the next run
            }
        }
        out_.append(run, end);
        out_ += '"';
    }

    void array(const array_t& items) {
        out_ += '[';
        bool first = true;
        for (const json& item : items) {
            if (!first) out_ += ',';
            first = false;
            // An Undefined element only arises from element() growing an
            // array; null keeps the text valid JSON.
            if (item.kind() == json::Undefined) {
                out_ += "null";
            } else {
                value(item);
            }
        }
        out_ += ']';
    }

    void object(const object_t& members) {
        out_ += '{';
        bool first = true;
        for (const auto& m : members) {
            if (m.second.kind() == json::Undefined) continue;
            if (!first) out_ += ',';
            first = false;
            quoted(m.first);
            out_ += ':';
            value(m.second);
        }
        out_ += '}';
    }

    std::string& out_;
    const std::ios_base* format_;
};

bool hasDefaultFormat(const std::ostream& out) {
    return out.flags() == (std::ios_base::skipws | std::ios_base::dec) && out.precision() == 6 &&
           out.getloc() == std::locale::classic();
}

}  // namespace

std::ostream& json::write(std::ostream& out) const {
    std::string text;
    Writer(text, hasDefaultFormat(out) ? nullptr : &out).value(*this);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out;
}

std::string json::dump() const {
    std::string text;
    Writer(text).value(*this);
    return text;
}

}  // namespace jsonx
