/*
 * Pins down how a tagged Value converts, copies, moves, compares and prints itself. One table runs
 * the scalar accessors over many inputs, and later tests use container addresses to see whether a
 * heap object was copied, reused or handed over. Assignment gets the closest look, because the
 * source may be the target itself or a part of it. Asking for a container under the wrong tag
 * gives an empty one and logs a line.
 */
#include "base/Value.h"

#include "base/Log.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using e2d::Value;
using e2d::ValueMap;
using e2d::ValueMapIntKey;
using e2d::ValueVector;

namespace {

// One input with the result expected from each scalar accessor, so a changed conversion rule shows
// up as a named row.
struct ConversionRow {
    const char* name;
    // A factory and not a stored Value, so that the value is built inside the loop, under the
    // trace that names the row.
    std::function<Value()> make;
    Value::Type type;
    // In these rows it is the low byte of the asInt result: 300 gives 300 - 256 = 44, -1 gives
    // 255, and a value clamped to INT_MIN gives 0.
    unsigned char asByte;
    // Fractions are cut toward zero, so -1.9 gives -1. Floating-point values out of range clamp to
    // INT_MAX or INT_MIN, and NaN and containers give 0.
    int asInt;
    // Negative input depends on the tag: the integer -1 and the string "-1" wrap to 4294967295,
    // while the float -1.9 clamps to 0.
    unsigned int asUnsignedInt;
    float asFloat;
    double asDouble;
    // Text is false just for the exact strings "0" and "false", so "00", " 0", "FALSE" and even
    // the empty string are true. NaN is true as well, and containers are false even when they hold
    // elements.
    bool asBool;
    // Floats print seven decimals and doubles sixteen. A byte becomes one character and not a
    // number, so byte 65 is "A" and byte 0 is a string of length one holding a NUL, which a plain
    // C string could not express here.
    std::string asString;
};

// NaN is unequal to itself, so it needs its own check. Floats arrive widened to double, which is
// exact, so comparing with == stays as strict as it would be between floats.
void expectSameFloat(double expected, double actual, const char* what)
{
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what;
    else
        EXPECT_EQ(expected, actual) << what;
}

const float kNaNf = std::numeric_limits<float>::quiet_NaN();

} // namespace

// The string rows go through the decimal reader that keeps seven fraction digits, which is why
// "3.14159265" reads as 3.1415926 while asString() returns the full text.
TEST(Value, ConversionTableCoversEveryTagAndAccessor)
{
    const ConversionRow rows[] = {
        {"none", [] { return Value(); }, Value::Type::NONE, 0, 0, 0, 0.0f, 0.0, false, ""},
        {"byte 65", [] { return Value(static_cast<unsigned char>(65)); }, Value::Type::BYTE, 65, 65, 65, 65.0f, 65.0,
         true, "A"},
        {"byte 0", [] { return Value(static_cast<unsigned char>(0)); }, Value::Type::BYTE, 0, 0, 0, 0.0f, 0.0, false,
         std::string(1, '\0')},
        {"int 300", [] { return Value(300); }, Value::Type::INTEGER, 44, 300, 300, 300.0f, 300.0, true, "300"},
        {"int -1", [] { return Value(-1); }, Value::Type::INTEGER, 255, -1, 4294967295u, -1.0f, -1.0, true, "-1"},
        {"int 0", [] { return Value(0); }, Value::Type::INTEGER, 0, 0, 0, 0.0f, 0.0, false, "0"},
        {"unsigned max", [] { return Value(4294967295u); }, Value::Type::UNSIGNED, 255, -1, 4294967295u,
         static_cast<float>(4294967295u), 4294967295.0, true, "4294967295"},
        {"float 1.5", [] { return Value(1.5f); }, Value::Type::FLOAT, 1, 1, 1, 1.5f, 1.5, true, "1.5000000"},
        {"float 0.1", [] { return Value(0.1f); }, Value::Type::FLOAT, 0, 0, 0, 0.1f, static_cast<double>(0.1f), true,
         "0.1000000"},
        {"float -1.9", [] { return Value(-1.9f); }, Value::Type::FLOAT, 255, -1, 0, -1.9f, static_cast<double>(-1.9f),
         true, "-1.9000000"},
        {"float 1e10 saturates", [] { return Value(1e10f); }, Value::Type::FLOAT, 255, INT_MAX, 4294967295u, 1e10f,
         1e10, true, "10000000000.0000000"},
        {"float -3e9 saturates", [] { return Value(-3e9f); }, Value::Type::FLOAT, 0, INT_MIN, 0, -3e9f, -3e9, true,
         "-3000000000.0000000"},
        {"float nan", [] { return Value(kNaNf); }, Value::Type::FLOAT, 0, 0, 0, kNaNf, static_cast<double>(kNaNf), true,
         "nan"},
        {"double 0.5", [] { return Value(0.5); }, Value::Type::DOUBLE, 0, 0, 0, 0.5f, 0.5, true, "0.5000000000000000"},
        {"double 300.75", [] { return Value(300.75); }, Value::Type::DOUBLE, 44, 300, 300, 300.75f, 300.75, true,
         "300.7500000000000000"},
        {"double 1e20", [] { return Value(1e20); }, Value::Type::DOUBLE, 255, INT_MAX, 4294967295u, 1e20f, 1e20, true,
         "100000000000000000000.0000000000000000"},
        {"double 0", [] { return Value(0.0); }, Value::Type::DOUBLE, 0, 0, 0, 0.0f, 0.0, false, "0.0000000000000000"},
        {"bool true", [] { return Value(true); }, Value::Type::BOOLEAN, 1, 1, 1, 1.0f, 1.0, true, "true"},
        {"bool false", [] { return Value(false); }, Value::Type::BOOLEAN, 0, 0, 0, 0.0f, 0.0, false, "false"},
        {"string 12abc", [] { return Value("12abc"); }, Value::Type::STRING, 12, 12, 12, 12.0f, 12.0, true, "12abc"},
        {"string 300", [] { return Value("300"); }, Value::Type::STRING, 44, 300, 300, 300.0f, 300.0, true, "300"},
        {"string -1", [] { return Value("-1"); }, Value::Type::STRING, 255, -1, 4294967295u, -1.0f, -1.0, true, "-1"},
        {"string keeps seven decimals", [] { return Value("3.14159265"); }, Value::Type::STRING, 3, 3, 3,
         static_cast<float>(3.1415926), 3.1415926, true, "3.14159265"},
        {"string 0", [] { return Value("0"); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, false, "0"},
        {"string false", [] { return Value(std::string("false")); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, false,
         "false"},
        {"string FALSE", [] { return Value("FALSE"); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, "FALSE"},
        {"string 00", [] { return Value("00"); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, "00"},
        {"string no", [] { return Value("no"); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, "no"},
        {"string space 0", [] { return Value(" 0"); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, " 0"},
        {"string empty", [] { return Value(""); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, ""},
        {"string empty std", [] { return Value(std::string()); }, Value::Type::STRING, 0, 0, 0, 0.0f, 0.0, true, ""},
        {"string from null", [] { return Value(static_cast<const char*>(nullptr)); }, Value::Type::STRING, 0, 0, 0,
         0.0f, 0.0, true, ""},
        {"vector", [] { return Value(ValueVector{Value(1)}); }, Value::Type::VECTOR, 0, 0, 0, 0.0f, 0.0, false, ""},
        {"map", [] { return Value(ValueMap{{"a", Value(1)}}); }, Value::Type::MAP, 0, 0, 0, 0.0f, 0.0, false, ""},
        {"int key map", [] { return Value(ValueMapIntKey{{1, Value(1)}}); }, Value::Type::INT_KEY_MAP, 0, 0, 0, 0.0f,
         0.0, false, ""},
    };

    for (const ConversionRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Const, so the accessors are shown to work on a value that can't be modified.
        const Value v = row.make();
        EXPECT_EQ(row.type, v.getType());
        EXPECT_EQ(row.type == Value::Type::NONE, v.isNull());
        EXPECT_EQ(row.asByte, v.asByte());
        EXPECT_EQ(row.asInt, v.asInt());
        EXPECT_EQ(row.asUnsignedInt, v.asUnsignedInt());
        expectSameFloat(row.asFloat, v.asFloat(), "asFloat");
        expectSameFloat(row.asDouble, v.asDouble(), "asDouble");
        EXPECT_EQ(row.asBool, v.asBool());
        EXPECT_EQ(row.asString, v.asString());
    }
}

// Checks the first tag, the string tag and the last one tested here by number, so inserting a tag
// before them or reordering them fails. The shared empty objects must also still be empty.
TEST(Value, TagNumbersAreStable)
{
    EXPECT_EQ(0, static_cast<int>(Value::Type::NONE));
    EXPECT_EQ(7, static_cast<int>(Value::Type::STRING));
    EXPECT_EQ(10, static_cast<int>(Value::Type::INT_KEY_MAP));
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_TRUE(e2d::ValueVectorNull.empty());
    EXPECT_TRUE(e2d::ValueMapNull.empty());
    EXPECT_TRUE(e2d::ValueMapIntKeyNull.empty());
}

TEST(Value, CopiesAreDeep)
{
    ValueMap inner{{"n", Value(1)}};
    // Nests a map in a vector in a map, so that a copy sharing an inner level would be noticed and
    // not just one sharing the outermost.
    Value original(ValueMap{{"list", Value(ValueVector{Value("x"), Value(inner)})}, {"k", Value(2.5)}});
    Value copy(original);
    EXPECT_EQ(original, copy);
    EXPECT_NE(&original.asValueMap(), &copy.asValueMap());

    // Writes through three levels of the copy. The original must still read 1 at the same place.
    copy.asValueMap()["list"].asValueVector()[1].asValueMap()["n"] = 9;
    copy.asValueMap()["list"].asValueVector()[0] = "changed";
    EXPECT_NE(original, copy);
    EXPECT_EQ(1, original.asValueMap().at("list").asValueVector()[1].asValueMap().at("n").asInt());
    EXPECT_EQ("x", original.asValueMap().at("list").asValueVector()[0].asString());
}

// Assigning between equal container tags keeps the target's heap object and replaces what is in
// it. A reference to the container itself thus survives the assignment, though references to its
// elements need not.
TEST(Value, CopyIntoSameContainerTagReusesTheHeapObject)
{
    Value target(ValueMap{{"old", Value(1)}, {"keep", Value(2)}});
    const ValueMap* heapMap = &target.asValueMap();
    const Value source(ValueMap{{"keep", Value("two")}, {"new", Value(3)}});
    target = source;
    EXPECT_EQ(heapMap, &target.asValueMap());
    EXPECT_EQ(source.asValueMap(), target.asValueMap());
    // The content is replaced, not merged, so a key missing from the source disappears.
    EXPECT_EQ(0u, target.asValueMap().count("old"));

    Value vec(ValueVector{Value(1), Value(2), Value(3)});
    const ValueVector* heapVec = &vec.asValueVector();
    const Value shorter(ValueVector{Value("a")});
    // Going from three elements to one must also drop the surplus.
    vec = shorter;
    EXPECT_EQ(heapVec, &vec.asValueVector());
    ASSERT_EQ(1u, vec.asValueVector().size());
    EXPECT_EQ("a", vec.asValueVector()[0].asString());
}

// The unchanged address shows that the vector itself changed hands and no elements were copied.
// The source is left as NONE, so it can be asked isNull() afterwards.
TEST(Value, MoveHandsOverTheOwnedObject)
{
    Value a(ValueVector{Value(1), Value("two")});
    const ValueVector* heap = &a.asValueVector();
    Value b(std::move(a));
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(heap, &b.asValueVector());

    Value c("text");
    // The target holds a string here, so the move must also replace a payload of another tag.
    c = std::move(b);
    EXPECT_TRUE(b.isNull());
    EXPECT_EQ(heap, &c.asValueVector());

    ValueMap source{{"a", Value(1)}};
    // Moving a bare map in empties the caller's map.
    Value m(std::move(source));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(1, m.asValueMap().at("a").asInt());
}

TEST(Value, SelfAssignmentLeavesTheValueUnchanged)
{
    Value v(ValueMap{{"a", Value("b")}});
    const Value expected(v);
    // The reference makes the self-assignment less obvious to the compiler, which may warn about a
    // plain v = v.
    Value& alias = v;
    v = alias;
    EXPECT_EQ(expected, v);
    // A move that first cleared the target would lose the content here, since source and target
    // are one object.
    v = std::move(alias);
    EXPECT_EQ(expected, v);
}

TEST(Value, AssigningAPartOfItselfIsSafe)
{
    Value v(ValueVector{Value(ValueVector{Value(1), Value(2)}), Value(3)});
    // The source lives inside the vector that the assignment replaces. Destroying the old vector
    // before the element has been taken over would leave nothing valid to read.
    v = v.asValueVector()[0];
    EXPECT_EQ(Value(ValueVector{Value(1), Value(2)}), v);

    Value m(ValueMap{{"child", Value(ValueMap{{"x", Value("y")}})}});
    // The same overlap for a move: the child must leave the map before the map goes away.
    m = std::move(m.asValueMap()["child"]);
    EXPECT_EQ(Value(ValueMap{{"x", Value("y")}}), m);

    Value s(ValueVector{Value("inner text")});
    // Here the new text comes from an element that disappears with the old vector.
    s = s.asValueVector()[0].asString();
    EXPECT_EQ(Value("inner text"), s);
}

TEST(Value, ScalarAssignmentReplacesTheTag)
{
    Value v("text");
    v = 5;
    EXPECT_EQ(Value::Type::INTEGER, v.getType());
    EXPECT_EQ(5, v.asInt());
    v = 2.0f;
    EXPECT_EQ(Value::Type::FLOAT, v.getType());
    v = true;
    EXPECT_EQ(Value::Type::BOOLEAN, v.getType());
    // A null C string becomes an empty string with the STRING tag, not NONE, as the comparison
    // with Value("") shows.
    v = static_cast<const char*>(nullptr);
    EXPECT_EQ(Value(""), v);
    v = ValueMapIntKey{{4, Value(4)}};
    EXPECT_EQ(4, v.asIntKeyMap().at(4).asInt());
    v.clear();
    EXPECT_TRUE(v.isNull());
    // After clear() the value is NONE. reset() gives it the requested tag with an empty vector
    // behind it.
    v.reset(Value::Type::VECTOR);
    EXPECT_TRUE(v.asValueVector().empty());
}

// Tags are compared along with the contents, so 1 and 1u differ, as do 1.0f and 1.0. NaN payloads
// follow floating-point rules and are unequal, so a Value holding NaN would not be found by
// comparison. Strings are equal however they were constructed.
TEST(Value, EqualityComparesTagAndPayload)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        Value a;
        Value b;
        bool equal;
    } cases[] = {
        {Value(), Value(), true},
        {Value(1), Value(1), true},
        {Value(1), Value(1u), false},
        {Value(1.0f), Value(1.0), false},
        {Value(nan), Value(nan), false},
        {Value("a"), Value(std::string("a")), true},
        {Value("a"), Value("b"), false},
        {Value(ValueVector{Value(1)}), Value(ValueVector{Value(1)}), true},
        {Value(ValueVector{Value(1)}), Value(ValueVector{Value(1), Value(1)}), false},
        {Value(ValueMapIntKey{{1, Value("x")}}), Value(ValueMapIntKey{{1, Value("x")}}), true},
        {Value(ValueMapIntKey{{1, Value("x")}}), Value(ValueMapIntKey{{2, Value("x")}}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal, c.a == c.b) << c.a.getDescription() << " vs " << c.b.getDescription();
        // Checks != on its own, so that the two operators can't drift apart.
        EXPECT_EQ(!c.equal, c.a != c.b);
    }
}

// The text starts and ends with a newline, and NONE prints nothing in between.
TEST(Value, DescriptionIndentsNestedContainers)
{
    EXPECT_EQ("\n\n", Value().getDescription());
    EXPECT_EQ("\n[\n]\n", Value(ValueVector{}).getDescription());
    EXPECT_EQ("\n{\n\ta: 1\n}\n", Value(ValueMap{{"a", Value(1)}}).getDescription());
    EXPECT_EQ("\n{\n\t7: x\n}\n", Value(ValueMapIntKey{{7, Value("x")}}).getDescription());
    const Value nested(ValueVector{Value(1), Value(ValueVector{Value(2)})});
    // A nested container starts on a new line after its index, which leaves the space behind "1:"
    // in place, and its brackets and elements move in by one tab per level.
    EXPECT_EQ("\n[\n\t0: 1\n\t1: \n\t[\n\t\t0: 2\n\t]\n]\n", nested.getDescription());
}

TEST(Value, ContainerAccessOfAnotherTagReadsEmpty)
{
    e2d::test::LogCapture logCapture;
    const Value number(5);
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asIntKeyMap().empty());

    Value text("not a map");
    // The write goes to an object that isn't part of the string value. The next access must read
    // empty again, so nothing written this way is kept.
    text.asValueMap()["written"] = 1;
    EXPECT_TRUE(text.asValueMap().empty());
    text.asValueVector().push_back(Value(1));
    EXPECT_TRUE(text.asValueVector().empty());
    EXPECT_EQ(Value("not a map"), text);
    logCapture.stop();
    const std::vector<std::string> lines = logCapture.lines();
    // One line for each access under the wrong tag: three on the number and four on the text,
    // where the two writes count as well.
    EXPECT_EQ(7u, lines.size());
}
