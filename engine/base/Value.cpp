/*
 * Implements a tagged value that holds either a scalar in place or a string or container on the
 * heap, which it owns alone. _type says which member of _field is live, so the two must change
 * together; clear and reset do this for the assignments, and the constructors set both directly.
 * Copies are deep, while moves hand over the pointer and leave the source as NONE. The scalar
 * readers convert between types, but the container accessors do not: on a mismatch they log and
 * return an empty container that is not part of the value.
 */
#include "base/Value.h"

#include "base/Log.h"
#include "math/DecimalText.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <utility>

namespace e2d {

const Value Value::Null;
const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;

namespace {

// Rounds toward zero, saturating out-of-range values and reading NaN as 0, so
// no float-to-integer conversion ever leaves the defined range.
template <typename Int> Int valueTruncate(double d)
{
    // NaN compares false with both limits, so without this test it would reach the cast below.
    if (std::isnan(d))
        return 0;
    constexpr double lo = static_cast<double>(std::numeric_limits<Int>::min());
    constexpr double hi = static_cast<double>(std::numeric_limits<Int>::max());
    // For int, 3.9 gives 3, -3.9 gives -3 and 1e10 gives 2147483647; for unsigned int, anything
    // negative gives 0.
    if (d <= lo)
        return std::numeric_limits<Int>::min();
    if (d >= hi)
        return std::numeric_limits<Int>::max();
    return static_cast<Int>(d);
}

// Behaves as atoi (strtol cut to int) without atoi's undefined overflow.
int valueReadInt(const char* text)
{
    // Reading stops at the first character that is no digit: "12px" gives 12 and "abc" gives 0.
    return static_cast<int>(std::strtol(text, nullptr, 10));
}

} // namespace

Value::Value(unsigned char v) : _field{0}, _type(Type::BYTE)
{
    _field.byteVal = v;
}
Value::Value(int v) : _field{0}, _type(Type::INTEGER)
{
    _field.intVal = v;
}
Value::Value(unsigned int v) : _field{0}, _type(Type::UNSIGNED)
{
    _field.unsignedVal = v;
}
Value::Value(float v) : _field{0}, _type(Type::FLOAT)
{
    _field.floatVal = v;
}
Value::Value(double v) : _field{0}, _type(Type::DOUBLE)
{
    _field.doubleVal = v;
}
Value::Value(bool v) : _field{0}, _type(Type::BOOLEAN)
{
    _field.boolVal = v;
}

// A null pointer is stored as an empty string, so the value is a STRING either way.
Value::Value(const char* v) : _field{0}, _type(Type::STRING)
{
    _field.strVal = new std::string(v ? v : "");
}

Value::Value(const std::string& v) : _field{0}, _type(Type::STRING)
{
    _field.strVal = new std::string(v);
}

Value::Value(const ValueVector& v) : _field{0}, _type(Type::VECTOR)
{
    _field.vectorVal = new ValueVector(v);
}

Value::Value(ValueVector&& v) : _field{0}, _type(Type::VECTOR)
{
    _field.vectorVal = new ValueVector(std::move(v));
    // A moved-from container is valid but its contents are unspecified; clearing it guarantees
    // that the caller sees it empty.
    v.clear();
}

Value::Value(const ValueMap& v) : _field{0}, _type(Type::MAP)
{
    _field.mapVal = new ValueMap(v);
}

Value::Value(ValueMap&& v) : _field{0}, _type(Type::MAP)
{
    _field.mapVal = new ValueMap(std::move(v));
    v.clear();
}

Value::Value(const ValueMapIntKey& v) : _field{0}, _type(Type::INT_KEY_MAP)
{
    _field.intKeyMapVal = new ValueMapIntKey(v);
}

Value::Value(ValueMapIntKey&& v) : _field{0}, _type(Type::INT_KEY_MAP)
{
    _field.intKeyMapVal = new ValueMapIntKey(std::move(v));
    v.clear();
}

// Delegating to the default constructor first gives the assignment a proper NONE value to replace.
// It also means the destructor runs if the copy throws, releasing what was already allocated.
Value::Value(const Value& other) : Value()
{
    *this = other;
}

// The source ends up as NONE, not as an empty value of its former type.
Value::Value(Value&& other) noexcept : Value()
{
    *this = std::move(other);
}

Value::~Value()
{
    clear();
}

// Strings are left out although they are also heap-owned: no Value can live inside one, so the
// assignment needs no search there.
bool Value::ownsContainer() const
{
    return _type == Type::VECTOR || _type == Type::MAP || _type == Type::INT_KEY_MAP;
}

// Searches this value and everything nested in it for the object at that address, not for an equal
// one. The cost grows with the whole tree, and a miss visits every element.
bool Value::holds(const Value* target) const
{
    if (this == target)
        return true;
    switch (_type) {
    case Type::VECTOR:
        for (const Value& v : *_field.vectorVal)
            if (v.holds(target))
                return true;
        return false;
    case Type::MAP:
        for (const auto& kv : *_field.mapVal)
            if (kv.second.holds(target))
                return true;
        return false;
    case Type::INT_KEY_MAP:
        for (const auto& kv : *_field.intKeyMapVal)
            if (kv.second.holds(target))
                return true;
        return false;
    default:
        return false;
    }
}

Value& Value::operator=(const Value& other)
{
    if (this == &other)
        return *this;

    // The source may live inside one of our own containers (v = v[0]); reusing
    // or clearing those containers would free it mid-copy, so copy it out first.
    if (ownsContainer() && holds(&other)) {
        // The copy is complete before the move assignment frees the old containers. For v = v[0],
        // the element is duplicated first, then the vector that held it goes away.
        Value detached(other);
        return *this = std::move(detached);
    }

    // When the types already match, reset leaves the string or container in place and the
    // assignments below overwrite its contents; otherwise they find a fresh, empty one. For NONE
    // this call is the whole job.
    reset(other._type);
    switch (other._type) {
    case Type::NONE:
        break;
    case Type::BYTE:
        _field.byteVal = other._field.byteVal;
        break;
    case Type::INTEGER:
        _field.intVal = other._field.intVal;
        break;
    case Type::UNSIGNED:
        _field.unsignedVal = other._field.unsignedVal;
        break;
    case Type::FLOAT:
        _field.floatVal = other._field.floatVal;
        break;
    case Type::DOUBLE:
        _field.doubleVal = other._field.doubleVal;
        break;
    case Type::BOOLEAN:
        _field.boolVal = other._field.boolVal;
        break;
    case Type::STRING:
        *_field.strVal = *other._field.strVal;
        break;
    case Type::VECTOR:
        *_field.vectorVal = *other._field.vectorVal;
        break;
    case Type::MAP:
        // The load factor limit is taken over before the elements, so the table is filled under
        // the same limit as the source's.
        _field.mapVal->max_load_factor(other._field.mapVal->max_load_factor());
        *_field.mapVal = *other._field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal->max_load_factor(other._field.intKeyMapVal->max_load_factor());
        *_field.intKeyMapVal = *other._field.intKeyMapVal;
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other)
        return *this;

    // Detach the source before clearing: it may live inside our own containers.
    const Field taken = other._field;
    const Type takenType = other._type;
    other._field.raw = 0;
    other._type = Type::NONE;

    // If other was an element of the container freed here, it is already NONE, so its destructor
    // does not delete what taken points to.
    clear();
    _field = taken;
    _type = takenType;
    return *this;
}

// The scalar assignments take their argument by value, so a number read out of this value's own
// contents survives the reset that frees them.
Value& Value::operator=(unsigned char v)
{
    reset(Type::BYTE);
    _field.byteVal = v;
    return *this;
}

Value& Value::operator=(int v)
{
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}

Value& Value::operator=(unsigned int v)
{
    reset(Type::UNSIGNED);
    _field.unsignedVal = v;
    return *this;
}

Value& Value::operator=(float v)
{
    reset(Type::FLOAT);
    _field.floatVal = v;
    return *this;
}

Value& Value::operator=(double v)
{
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}

Value& Value::operator=(bool v)
{
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}

Value& Value::operator=(const char* v)
{
    // Copy first: the text may belong to this very value.
    std::string text(v ? v : "");
    reset(Type::STRING);
    // The swap hands the new text over without a second copy; the old text is freed with the local
    // string.
    _field.strVal->swap(text);
    return *this;
}

Value& Value::operator=(const std::string& v)
{
    // Assigning in place keeps the existing string object, and std::string copes with v being that
    // same string.
    if (_type == Type::STRING) {
        *_field.strVal = v;
        return *this;
    }
    // Here v may sit inside a container this value owns, so the temporary takes its copy before
    // the move assignment frees that container.
    return *this = Value(v);
}

Value& Value::operator=(const ValueVector& v)
{
    // The copy is made before the old contents are released, so v may be this value's own vector
    // or one nested in it. The map overloads rely on the same order.
    return *this = Value(v);
}

Value& Value::operator=(ValueVector&& v)
{
    // The temporary takes the elements out of v first, which keeps them alive even when v is the
    // vector this value is about to delete.
    return *this = Value(std::move(v));
}

Value& Value::operator=(const ValueMap& v)
{
    return *this = Value(v);
}

Value& Value::operator=(ValueMap&& v)
{
    return *this = Value(std::move(v));
}

Value& Value::operator=(const ValueMapIntKey& v)
{
    return *this = Value(v);
}

Value& Value::operator=(ValueMapIntKey&& v)
{
    return *this = Value(std::move(v));
}

// No conversion takes place: an INTEGER 1 and an UNSIGNED 1 differ. Floating-point values are
// compared exactly, so NaN is unequal even to itself, and containers compare element by element
// through this same operator.
bool Value::operator==(const Value& other) const
{
    if (_type != other._type)
        return false;
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal == other._field.unsignedVal;
    case Type::FLOAT:
        return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR:
        return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP:
        return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP:
        return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

unsigned char Value::asByte() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
    case Type::UNSIGNED:
    case Type::FLOAT:
    case Type::DOUBLE:
    case Type::BOOLEAN:
    case Type::STRING:
        // Goes through int and keeps the low eight bits: 300 gives 44 and -1 gives 255. A string
        // is read as a number, so "65" gives 65.
        return static_cast<unsigned char>(asInt());
    default:
        return 0;
    }
}

int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::UNSIGNED:
        // Keeps the bit pattern instead of saturating as the floating-point cases do: 3000000000
        // becomes -1294967296.
        return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT:
        return valueTruncate<int>(_field.floatVal);
    case Type::DOUBLE:
        return valueTruncate<int>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return valueReadInt(_field.strVal->c_str());
    default:
        return 0;
    }
}

// Negative input depends on the stored type: the integer -1 wraps to 4294967295, while the float
// -1.0 is clamped to 0.
unsigned int Value::asUnsignedInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<unsigned int>(_field.intVal);
    case Type::UNSIGNED:
        return _field.unsignedVal;
    case Type::FLOAT:
        return valueTruncate<unsigned int>(_field.floatVal);
    case Type::DOUBLE:
        return valueTruncate<unsigned int>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1u : 0u;
    case Type::STRING:
        // strtoul accepts a minus sign and negates the result, so "-1" gives 4294967295, like the
        // integer.
        return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
    default:
        return 0;
    }
}

float Value::asFloat() const
{
    switch (_type) {
    case Type::FLOAT:
        return _field.floatVal;
    case Type::NONE:
    case Type::VECTOR:
    case Type::MAP:
    case Type::INT_KEY_MAP:
        return 0.0f;
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<float>(_field.intVal);
    case Type::UNSIGNED:
        return static_cast<float>(_field.unsignedVal);
    default:
        // Doubles, booleans and strings take the path through asDouble and are narrowed once at
        // the end.
        return static_cast<float>(asDouble());
    }
}

double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal;
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::UNSIGNED:
        return _field.unsignedVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Only these two exact spellings are false. An empty string, "0.0" and "False" all read as
        // true.
        return *_field.strVal != "0" && *_field.strVal != "false";
    default:
        return false;
    }
}

std::string Value::asString() const
{
    std::ostringstream out;
    switch (_type) {
    case Type::BYTE:
        // A byte becomes the character with that code, not its digits: 65 gives "A".
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        out << _field.intVal;
        break;
    case Type::UNSIGNED:
        out << _field.unsignedVal;
        break;
    case Type::FLOAT:
        // Fixed notation keeps its trailing zeros, so 0.5 gives "0.5000000"; a double is written
        // the same way with 16 decimals.
        out << std::fixed << std::setprecision(7) << _field.floatVal;
        break;
    case Type::DOUBLE:
        out << std::fixed << std::setprecision(16) << _field.doubleVal;
        break;
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        // NONE and the containers have no text here; getDescription is what prints container
        // contents.
        return std::string();
    }
    return out.str();
}

namespace {

// Keeps one container per type and thread, emptied on every call. Whatever was written through an
// earlier mismatched accessor is gone at the next one, and both references name the same object.
template <typename Container> Container& valueScratch()
{
    thread_local Container scratch;
    scratch.clear();
    return scratch;
}

void valueLogMismatch(const char* accessor, Value::Type type)
{
    log("Value::%s: value of type %d is not that container; reading an empty one", accessor, static_cast<int>(type));
}

// The container a value holds (null when it holds another type), else a
// logged mismatch and a cleared scratch container to write into.
template <typename Container> Container& valueContainer(Container* held, Value::Type type, const char* accessor)
{
    // A non-null held is the value's own container, so changes made through the returned reference
    // are changes to the value.
    if (held)
        return *held;
    valueLogMismatch(accessor, type);
    return valueScratch<Container>();
}

// The same for reading: a mismatch reads the shared empty container.
template <typename Container>
const Container& valueContainer(const Container* held, Value::Type type, const char* accessor, const Container& empty)
{
    // The fallback is one of the global empty containers, so the returned reference does not
    // depend on the lifetime of the value.
    if (held)
        return *held;
    valueLogMismatch(accessor, type);
    return empty;
}

} // namespace

ValueVector& Value::asValueVector()
{
    return valueContainer(_type == Type::VECTOR ? _field.vectorVal : nullptr, _type, "asValueVector");
}

const ValueVector& Value::asValueVector() const
{
    return valueContainer<ValueVector>(_type == Type::VECTOR ? _field.vectorVal : nullptr, _type, "asValueVector",
                                       ValueVectorNull);
}

// A NONE value is not turned into a map by this call, and entries written to the result are lost.
// Assign a ValueMap first, then fill it through this accessor.
ValueMap& Value::asValueMap()
{
    return valueContainer(_type == Type::MAP ? _field.mapVal : nullptr, _type, "asValueMap");
}

const ValueMap& Value::asValueMap() const
{
    return valueContainer<ValueMap>(_type == Type::MAP ? _field.mapVal : nullptr, _type, "asValueMap", ValueMapNull);
}

ValueMapIntKey& Value::asIntKeyMap()
{
    return valueContainer(_type == Type::INT_KEY_MAP ? _field.intKeyMapVal : nullptr, _type, "asIntKeyMap");
}

const ValueMapIntKey& Value::asIntKeyMap() const
{
    return valueContainer<ValueMapIntKey>(_type == Type::INT_KEY_MAP ? _field.intKeyMapVal : nullptr, _type,
                                          "asIntKeyMap", ValueMapIntKeyNull);
}

std::string Value::getDescription() const
{
    std::string out("\n");
    describe(0, out);
    return out;
}

// Appends to out and recurses one tab deeper per level. The caller has already written the key or
// index, so a scalar just finishes that line. A vector of 1 and 2 at depth 0 gives "[", then "0:
// 1" and "1: 2" indented by one tab, then "]".
void Value::describe(int depth, std::string& out) const
{
    const std::string indent(static_cast<std::size_t>(depth), '\t');
    const std::string inner(static_cast<std::size_t>(depth) + 1, '\t');
    const char* open = "[\n";
    const char* close = "]\n";
    if (_type == Type::MAP || _type == Type::INT_KEY_MAP) {
        open = "{\n";
        close = "}\n";
    } else if (_type != Type::VECTOR) {
        out += asString();
        out += '\n';
        return;
    }

    // A nested container follows its label, as in "0: ", so it moves to a new line before its
    // bracket; at depth 0 getDescription has already written that newline.
    if (depth >= 1)
        out += '\n';
    out += indent;
    out += open;
    if (_type == Type::VECTOR) {
        std::size_t i = 0;
        for (const Value& v : *_field.vectorVal) {
            out += inner + std::to_string(i++) + ": ";
            v.describe(depth + 1, out);
        }
    } else if (_type == Type::MAP) {
        for (const auto& kv : *_field.mapVal) {
            out += inner + kv.first + ": ";
            kv.second.describe(depth + 1, out);
        }
    } else {
        for (const auto& kv : *_field.intKeyMapVal) {
            out += inner + std::to_string(kv.first) + ": ";
            kv.second.describe(depth + 1, out);
        }
    }
    out += indent;
    out += close;
}

// Deleting a container runs the destructors of its elements, which come back here, so a whole tree
// is released by one call. The value ends as NONE, and a second call then finds nothing to delete.
void Value::clear()
{
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    _field.raw = 0;
    _type = Type::NONE;
}

void Value::reset(Type t)
{
    // The contents are kept here, not emptied, so a caller must overwrite them after the call.
    if (_type == t)
        return;
    clear();
    switch (t) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    // The type is set only once the storage exists. If an allocation above throws, the value stays
    // the NONE that clear left, with no pointer to delete.
    _type = t;
}

} // namespace e2d
