#pragma once
// A 16-byte tagged variant: nothing, a number, a boolean, a string or a
// container of further values. Strings and containers live behind one owned
// pointer, so a value is cheap to store and constant-time to move; copies are
// deep. Conversions between kinds never fail: an unsuitable kind reads as 0,
// false or the empty text.

#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class Value;

using ValueVector = std::vector<Value>;
using ValueMap = std::unordered_map<std::string, Value>;
using ValueMapIntKey = std::unordered_map<int, Value>;

extern const ValueVector ValueVectorNull;
extern const ValueMap ValueMapNull;
extern const ValueMapIntKey ValueMapIntKeyNull;

class Value {
public:
    // The numbers are stored by callers (property lists, the script bridge);
    // keep them stable.
    enum class Type : int {
        NONE = 0,
        BYTE = 1,
        INTEGER = 2,
        UNSIGNED = 3,
        FLOAT = 4,
        DOUBLE = 5,
        BOOLEAN = 6,
        STRING = 7,
        VECTOR = 8,
        MAP = 9,
        INT_KEY_MAP = 10,
    };

    // Shared read-only empty value returned by lookups that find nothing.
    static const Value Null;

    constexpr Value() noexcept : _field{0}, _type(Type::NONE) {}
    Value(unsigned char v);
    Value(int v);
    Value(unsigned int v);
    Value(float v);
    Value(double v);
    Value(bool v);
    // A null pointer gives an empty string.
    Value(const char* v);
    Value(const std::string& v);
    Value(const ValueVector& v);
    Value(ValueVector&& v);
    Value(const ValueMap& v);
    // Moves the entries; the source map is left empty.
    Value(ValueMap&& v);
    Value(const ValueMapIntKey& v);
    Value(ValueMapIntKey&& v);
    Value(const Value& other);
    Value(Value&& other) noexcept;
    ~Value();

    Value& operator=(const Value& other);
    // The source is left NONE with a null payload.
    Value& operator=(Value&& other) noexcept;
    Value& operator=(unsigned char v);
    Value& operator=(int v);
    Value& operator=(unsigned int v);
    Value& operator=(float v);
    Value& operator=(double v);
    Value& operator=(bool v);
    Value& operator=(const char* v);
    Value& operator=(const std::string& v);
    Value& operator=(const ValueVector& v);
    Value& operator=(ValueVector&& v);
    Value& operator=(const ValueMap& v);
    Value& operator=(ValueMap&& v);
    Value& operator=(const ValueMapIntKey& v);
    Value& operator=(ValueMapIntKey&& v);

    // Same tag and equal payload; containers compare deeply, floating-point
    // payloads exactly (so a NaN value is unequal to itself).
    bool operator==(const Value& other) const;
    bool operator!=(const Value& other) const { return !(*this == other); }

    Type getType() const { return _type; }
    bool isNull() const { return _type == Type::NONE; }

    unsigned char asByte() const;
    int asInt() const;
    unsigned int asUnsignedInt() const;
    float asFloat() const;
    double asDouble() const;
    bool asBool() const;
    std::string asString() const;

    // The caller checks getType first. A mismatched tag is logged: the const
    // forms then return the shared empty container, the mutable forms a
    // per-thread scratch container emptied on every such call, whose contents
    // nothing reads (bad property-list input must not crash the reader).
    ValueVector& asValueVector();
    const ValueVector& asValueVector() const;
    ValueMap& asValueMap();
    const ValueMap& asValueMap() const;
    ValueMapIntKey& asIntKeyMap();
    const ValueMapIntKey& asIntKeyMap() const;

    // Multi-line text for logs: nested containers indented with tabs.
    std::string getDescription() const;

    // Frees any owned string or container and becomes NONE.
    void clear();
    // Changes the tag, giving a string or container tag a fresh empty object;
    // no effect when the tag already is t.
    void reset(Type t);

private:
    union Field {
        // Listed first so that value-initialisation zeroes the whole word.
        unsigned long long raw;
        unsigned char byteVal;
        int intVal;
        unsigned int unsignedVal;
        float floatVal;
        double doubleVal;
        bool boolVal;
        std::string* strVal;
        ValueVector* vectorVal;
        ValueMap* mapVal;
        ValueMapIntKey* intKeyMapVal;
    };

    bool ownsContainer() const;
    // True when target is this value or lies anywhere inside its containers.
    bool holds(const Value* target) const;
    void describe(int depth, std::string& out) const;

    Field _field;
    Type _type;
};

static_assert(sizeof(Value) == 16, "Value must stay a payload word and a tag");

} // namespace e2d
