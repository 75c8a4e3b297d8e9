// Construction, ownership and the structure operations of jsonx::json.
#include "json/jsonx.h"

#include "json/Diagnostic.h"

#include <stdexcept>
#include <utility>

namespace jsonx {

namespace {

// Built before main runs (see the references at the end of this file) and
// released at exit. Function-local so that other static initialisers may use
// them whatever the order of initialisation.
const json& sharedUndefined() noexcept {
    // A default-constructed value is Undefined; find() returns this one object for every miss.
    static const json value;
    return value;
}

const json& sharedNull() noexcept {
    static const json value = json::make(json::Null);
    return value;
}

const std::string& sharedEmptyText() noexcept {
    static const std::string value;
    return value;
}

// Binding these references calls the three functions during static initialisation, which builds
// their values.
[[maybe_unused]] const json& kForceUndefined = sharedUndefined();
[[maybe_unused]] const json& kForceNull = sharedNull();
[[maybe_unused]] const std::string& kForceEmptyText = sharedEmptyText();

}  // namespace

const json& undefinedValue() noexcept { return sharedUndefined(); }
const json& nullValue() noexcept { return sharedNull(); }
const std::string& emptyText() noexcept { return sharedEmptyText(); }

// The payload is zeroed even without a kind, because takeFrom copies u_ whatever the kind is.
json::json() noexcept : u_(0) {}

// A String owns a heap string even when the text is empty, so code that sees kind String may
// dereference s_ without a null test.
json::json(const std::string& text) : kind_(String), s_(new std::string(text)) {}
json::json(std::string&& text) : kind_(String), s_(new std::string(std::move(text))) {}
// Precondition: text is not null, as std::string requires.
json::json(const char* text) : kind_(String), s_(new std::string(text)) {}

// The C++ type picks the kind, not the number: json(1) is Integer and json(1u) is Unsigned, and
// operator== holds them unequal.
json::json(int value) noexcept : kind_(Integer), i_(value) {}
json::json(unsigned value) noexcept : kind_(Unsigned), u_(value) {}
json::json(long value) noexcept : kind_(Integer), i_(static_cast<std::int64_t>(value)) {}
json::json(unsigned long value) noexcept : kind_(Unsigned), u_(static_cast<std::uint64_t>(value)) {}
json::json(long long value) noexcept : kind_(Integer), i_(static_cast<std::int64_t>(value)) {}
json::json(unsigned long long value) noexcept
    : kind_(Unsigned), u_(static_cast<std::uint64_t>(value)) {}
// Zeroing u_ first gives the whole payload a value before the bool is set in it.
json::json(bool value) noexcept : kind_(Boolean), u_(0) { b_ = value; }
json::json(double value) noexcept : kind_(Real), r_(value) {}

json::json(const json& other) : u_(0) { copyFrom(other); }

json::json(json&& other) noexcept : u_(0) { takeFrom(other); }

json::~json() { release(); }

json& json::operator=(const json& other) {
    if (this != &other) {
        // Copy first: the source may be a member of this value.
        json copy(other);
        // Nothing has changed up to here, so a copy that throws leaves this value as it was. After
        // takeFrom the local is Undefined and its destructor frees nothing.
        release();
        takeFrom(copy);
    }
    return *this;
}

json& json::operator=(json&& other) noexcept {
    if (this != &other) {
        // Take the payload out first: the source may be a member of this value.
        json taken(std::move(other));
        // For v = std::move(v.element(0)), taken already holds the element's payload; the release
        // then deletes the old array with an Undefined slot in it.
        release();
        takeFrom(taken);
    }
    return *this;
}

json& json::operator=(const std::string& text) {
    if (kind_ == String) {
        *s_ = text;
    } else {
        // Built before the release: the text may belong to a string inside this value, and a
        // failed allocation leaves the old content in place.
        auto* s = new std::string(text);
        release();
        kind_ = String;
        s_ = s;
    }
    return *this;
}

// The temporary string is complete before this value changes, so the pointer may point into its
// own text.
json& json::operator=(const char* text) { return *this = std::string(text); }

template <typename T>
void json::setInteger(T value) noexcept {
    // Frees a String, Array or Object payload first; overwriting the pointer would leak it.
    release();
    kind_ = Integer;
    i_ = static_cast<std::int64_t>(value);
}

template <typename T>
void json::setUnsigned(T value) noexcept {
    release();
    kind_ = Unsigned;
    u_ = static_cast<std::uint64_t>(value);
}

json& json::operator=(int value) { setInteger(value); return *this; }
json& json::operator=(unsigned value) { setUnsigned(value); return *this; }
json& json::operator=(long value) { setInteger(value); return *this; }
json& json::operator=(unsigned long value) { setUnsigned(value); return *this; }
json& json::operator=(long long value) { setInteger(value); return *this; }
json& json::operator=(unsigned long long value) { setUnsigned(value); return *this; }

json& json::operator=(bool value) {
    release();
    kind_ = Boolean;
    b_ = value;
    return *this;
}

json& json::operator=(double value) {
    release();
    kind_ = Real;
    r_ = value;
    return *this;
}

json json::make(Kind kind) {
    json v;
    switch (kind) {
    case Undefined: break;
    case Null: v.kind_ = Null; break;
    case Boolean: v = false; break;
    case Integer: v = std::int64_t{0}; break;
    // The typed zero selects the Unsigned overload; a plain 0 would make an Integer.
    case Unsigned: v = std::uint64_t{0}; break;
    case Real: v = 0.0; break;
    case String: v = std::string(); break;
    // The kind is set only after the allocation succeeded, so if new throws, v is destroyed as
    // Undefined and deletes nothing.
    case Array: v.a_ = new array_t(); v.kind_ = Array; break;
    case Object: v.o_ = new object_t(); v.kind_ = Object; break;
    // An unknown kind number is reported and the result stays Undefined.
    default: reportInvalidKind(kind); break;
    }
    return v;
}

// Deleting an array or object runs the destructor of each nested value, so this recurses as deep
// as the nesting. The reset at the end makes a second release harmless.
void json::release() noexcept {
    switch (kind_) {
    case Undefined:
    case Null:
    case Boolean:
    case Integer:
    case Unsigned:
    case Real: break;
    case String: delete s_; break;
    case Array: delete a_; break;
    case Object: delete o_; break;
    default: reportInvalidKind(kind_); break;
    }
    kind_ = Undefined;
    u_ = 0;
}

// Precondition: this value is Undefined with no payload.
void json::copyFrom(const json& other) {
    switch (other.kind_) {
    case Undefined: break;
    case Null: kind_ = Null; break;
    case Boolean: kind_ = Boolean; b_ = other.b_; break;
    case Integer: kind_ = Integer; i_ = other.i_; break;
    case Unsigned: kind_ = Unsigned; u_ = other.u_; break;
    case Real: kind_ = Real; r_ = other.r_; break;
    case String: s_ = new std::string(*other.s_); kind_ = String; break;
    // Copying the container copies each element through the copy constructor, so the copy is deep
    // and shares no payload.
    case Array: a_ = new array_t(*other.a_); kind_ = Array; break;
    case Object: o_ = new object_t(*other.o_); kind_ = Object; break;
    default: reportInvalidKind(other.kind_); break;
    }
}

// Precondition: this value is Undefined with no payload. Leaves other Undefined.
void json::takeFrom(json& other) noexcept {
    kind_ = other.kind_;
    // u_ shares its storage with the pointers, so this one copy moves any payload. Resetting other
    // afterwards leaves a single owner; otherwise both destructors would delete it.
    u_ = other.u_;
    other.kind_ = Undefined;
    other.u_ = 0;
}

void json::clear() noexcept { release(); }

std::size_t json::size() const noexcept {
    switch (kind_) {
    case Undefined: return 0;
    case Array: return a_->size();
    case Object: {
        std::size_t n = 0;
        for (const auto& m : *o_) {
            // Undefined members are not counted, just as the writer leaves them out. Undefined
            // array elements do count, and are written as null.
            if (m.second.kind_ != Undefined) ++n;
        }
        return n;
    }
    // Each scalar counts as one, Null included.
    default: return 1;
    }
}

json& json::member(const std::string& key) {
    if (kind_ != Object) {
        // Converted before the release, because toObject() reads the present content.
        auto* converted = new object_t(toObject());
        release();
        kind_ = Object;
        o_ = converted;
    }
    // A missing key is inserted with an Undefined value, so even a lookup changes the map; find()
    // does not insert.
    return (*o_)[key];
}

const json& json::find(const std::string& key) const noexcept {
    if (kind_ != Object) return sharedUndefined();
    auto it = o_->find(key);
    return it == o_->end() ? sharedUndefined() : it->second;
}

json& json::element(std::size_t index) {
    if (kind_ != Array) {
        auto* converted = new array_t(toArray());
        release();
        kind_ = Array;
        a_ = converted;
    }
    if (a_->size() <= index) {
        // Must come before the resize: for the largest index, index + 1 would wrap to 0 and empty
        // the array. A value that was no array has already been converted when this throws.
        if (index >= a_->max_size()) throw std::length_error("jsonx::json: element index too large");
        // Index 3 on an array of one element gives size 4, with slots 1 to 3 Undefined.
        a_->resize(index + 1, sharedUndefined());
    }
    return (*a_)[index];
}

// Content that is not an array is dropped, not converted as in element(): appending 1 to the
// String "x" gives [1]. An Undefined argument adds nothing but still turns this value into an
// array.
void json::append(const json& value) {
    if (kind_ != Array) {
        auto* fresh = new array_t();
        // The argument may live inside this value: copy it before releasing.
        if (value.kind_ != Undefined) fresh->push_back(value);
        release();
        kind_ = Array;
        a_ = fresh;
        return;
    }
    if (value.kind_ != Undefined) a_->push_back(value);
}

void json::append(json&& value) {
    if (value.kind_ == Undefined) {
        if (kind_ != Array) *this = make(Array);
        return;
    }
    json taken(std::move(value));  // the argument may live inside this value
    if (kind_ != Array) *this = make(Array);
    a_->push_back(std::move(taken));
}

void json::setMember(std::string&& key, json&& value) {
    // Taken out first, since the value may live inside the content that the next line replaces.
    json taken(std::move(value));
    if (kind_ != Object) *this = make(Object);
    // Texts from our own writer arrive in key order: then the new key goes
    // at the end with a single comparison.
    if (o_->empty() || o_->rbegin()->first < key) {
        // The empty test comes first because rbegin() of an empty map must not be dereferenced.
        o_->emplace_hint(o_->end(), std::move(key), std::move(taken));
    } else {
        // Reached for a key out of order or already present; the last value wins. After "a" and
        // "b", a second "b" is not greater than the last key, so it replaces the first.
        o_->insert_or_assign(std::move(key), std::move(taken));
    }
}

void json::setMember(const std::string& key, const json& value) {
    json copy(value);  // the argument may live inside this value
    if (kind_ != Object) {
        // Old content that is not an object is dropped here, whereas member() converts it.
        auto* fresh = new object_t();
        release();
        kind_ = Object;
        o_ = fresh;
    }
    // Replacing the mapped value is the same as erasing and inserting: the
    // map holds each key once.
    (*o_)[key] = std::move(copy);
}

// No conversion takes place: a number, for example, gives the shared empty text.
const std::string& json::text() const noexcept {
    return kind_ == String ? *s_ : sharedEmptyText();
}

const array_t& json::items() const {
    // Static, so the returned reference stays valid after the call.
    static const array_t empty;
    return kind_ == Array ? *a_ : empty;
}

const object_t& json::members() const {
    static const object_t empty;
    return kind_ == Object ? *o_ : empty;
}

bool operator==(const json& a, const json& b) {
    // The reader makes "1" Unsigned and "+1" Integer, so these two compare unequal although the
    // number is the same.
    if (a.kind_ != b.kind_) return false;
    switch (a.kind_) {
    case json::Undefined:
    case json::Null: return true;
    case json::Boolean: return a.b_ == b.b_;
    case json::Integer: return a.i_ == b.i_;
    case json::Unsigned: return a.u_ == b.u_;
    // Plain floating-point comparison, so a value holding NaN is unequal even to itself.
    case json::Real: return a.r_ == b.r_;
    case json::String: return *a.s_ == *b.s_;
    case json::Array: return *a.a_ == *b.a_;
    // Compares the stored members, Undefined ones included, so two objects can differ here and
    // still be written as the same text.
    case json::Object: return *a.o_ == *b.o_;
    default: return false;
    }
}

}  // namespace jsonx
