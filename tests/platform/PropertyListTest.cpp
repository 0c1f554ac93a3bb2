/*
 * Checks property lists in both directions: text parsed into Value trees, and trees written to a
 * file and read back. The parsing tests pass a bare element through plistFromText and judge the
 * success flag along with the value. The file tests use the fixture's file utilities and a
 * temporary tree. Between them they settle which kind of Value a number becomes, how deep nesting
 * may go, and which values are dropped, refused or changed on the way.
 */
#include "FileUtilsFixture.h"

#include "platform/PropertyList.h"

#include <climits>
#include <cmath>
#include <string>

using e2d::Value;
using e2d::ValueMap;
using e2d::ValueVector;

namespace {

// Wraps the body in the XML header and root element, so a case needs to spell out just the part it
// tests. The root is returned even when parsing fails, so callers look at ok first.
Value plistFromText(const std::string& body, bool& ok)
{
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
    Value root;
    ok = e2d::PropertyList::parse(text.data(), text.size(), root);
    return root;
}

} // namespace

TEST(PropertyList, ReadsEveryElementKind)
{
    struct Case {
        std::string element;
        Value expected;
    };
    // Integers take the first kind that fits: 42 is an int, 4294967295 is past INT_MAX and becomes
    // unsigned, 6000000000 is past that and becomes a double, and 9223372036854775807 stays text
    // because a double would round it. Dates and data are accepted but read as a null Value.
    // Spaces inside a string are kept.
    const Case cases[] = {
        {"<string> two  words </string>", Value(" two  words ")},
        {"<string/>", Value("")},
        {"<string>a &amp; b &lt;c&gt;</string>", Value("a & b <c>")},
        {"<integer>42</integer>", Value(42)},
        {"<integer>-2147483648</integer>", Value(INT_MIN)},
        {"<integer>4294967295</integer>", Value(4294967295u)},
        {"<integer>6000000000</integer>", Value(6000000000.0)},
        {"<integer>-6000000000</integer>", Value(-6000000000.0)},
        {"<integer>9223372036854775807</integer>", Value("9223372036854775807")},
        {"<real>0.5</real>", Value(0.5)},
        {"<real>1e300</real>", Value(1e300)},
        {"<true/>", Value(true)},
        {"<false/>", Value(false)},
        {"<date>2020-01-01T00:00:00Z</date>", Value()},
        {"<data>AAEC</data>", Value()},
        {"<array><integer>1</integer><string>x</string><array/></array>",
         Value(ValueVector{Value(1), Value("x"), Value(ValueVector{})})},
        {"<dict><key>k</key><dict><key>n</key><real>2.5</real></dict></dict>",
         Value(ValueMap{{"k", Value(ValueMap{{"n", Value(2.5)}})}})},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected result, so a parser that never set it would fail
        // the test.
        bool ok = false;
        Value got = plistFromText(c.element, ok);
        EXPECT_TRUE(ok) << c.element;
        EXPECT_EQ(got, c.expected) << c.element << " gave " << got.getDescription();
    }
}

TEST(PropertyList, RefusesWhatIsNotAPropertyList)
{
    // The integer of nines is beyond 18446744073709551615, which the test after this one still
    // accepts as text.
    const std::string bad[] = {
        "<dict><key>k</key></dict>",       // key without value
        "<dict><string>v</string></dict>", // value without key
        "<integer>twelve</integer>",
        "<integer>99999999999999999999999</integer>",
        "<real>x</real>",
        "",
        "<dict>", // not well-formed
    };
    for (const auto& body : bad) {
        bool ok = true;
        plistFromText(body, ok);
        EXPECT_FALSE(ok) << body;
    }
    // Well-formed and two levels too deep, so depth is the one thing that can make it fail.
    std::string deep;
    for (int i = 0; i < e2d::PropertyList::kMaxDepth + 2; ++i)
        deep += "<array>";
    for (int i = 0; i < e2d::PropertyList::kMaxDepth + 2; ++i)
        deep += "</array>";
    bool ok = true;
    plistFromText(deep, ok);
    EXPECT_FALSE(ok);
}

// A double holds every integer up to 2 to the power 53, which is 9007199254740992. The next one,
// ending in 993, would round back to 992, so from there on the digits are kept as a string. The
// same limit holds on the negative side.
TEST(PropertyList, IntegersPastWhatADoubleHoldsKeepEveryDigit)
{
    struct Case {
        const char* text;
        Value expected;
    };
    const Case cases[] = {
        {"9007199254740992", Value(9007199254740992.0)},         {"-9007199254740992", Value(-9007199254740992.0)},
        {"9007199254740993", Value("9007199254740993")},         {"-9007199254740993", Value("-9007199254740993")},
        {"18446744073709551615", Value("18446744073709551615")},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Value v = plistFromText(std::string("<integer>") + c.text + "</integer>", ok);
        ASSERT_TRUE(ok) << c.text;
        EXPECT_EQ(v, c.expected) << c.text << " read as " << v.getDescription();
    }
}

// Tries both sides of the limit, for arrays and for dictionaries. What counts is containers:
// kMaxDepth of them around an integer still parse, so the integer itself adds no level.
TEST(PropertyList, NestingUpToTheDepthLimitParsesAndOneMoreIsRefused)
{
    for (int depth : {e2d::PropertyList::kMaxDepth, e2d::PropertyList::kMaxDepth + 1}) {
        std::string arrays, dicts;
        for (int i = 0; i < depth; ++i) {
            arrays += "<array>";
            dicts += "<dict><key>k</key>";
        }
        arrays += "<integer>7</integer>";
        dicts += "<integer>7</integer>";
        for (int i = 0; i < depth; ++i) {
            arrays += "</array>";
            dicts += "</dict>";
        }
        for (const std::string* body : {&arrays, &dicts}) {
            bool ok = false;
            plistFromText(*body, ok);
            EXPECT_EQ(ok, depth <= e2d::PropertyList::kMaxDepth) << depth;
        }
    }
}

TEST_F(FileUtilsFixture, PropertyListRoundTrip)
{
    ValueMap nested{{"deep", Value(ValueVector{Value(true), Value("in"), Value(ValueMap{{"x", Value(-1)}})})}};
    // Covers every kind the writer accepts, empty containers included. The text has markup
    // characters, quotes, a tab, a carriage return and a multi-byte character, all of which must
    // survive the XML.
    ValueMap map{
        {"byte", Value(static_cast<unsigned char>(200))},
        {"int", Value(-123456)},
        {"intMax", Value(INT_MAX)},
        {"unsigned", Value(4000000000u)},
        {"float", Value(0.1f)},
        {"double", Value(0.1)},
        {"bigInteger", Value(6000000000.0)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"text", Value("a & b < c > d \"q\" \t tab\r\nnew line \xE4\xB8\xAD")},
        {"empty", Value("")},
        {"vector", Value(ValueVector{Value(1), Value(2.5), Value("s")})},
        {"emptyVector", Value(ValueVector{})},
        {"map", Value(nested)},
        {"emptyMap", Value(ValueMap{})},
    };
    const std::string path = tree.path("writable/round.plist");
    ASSERT_TRUE(fs->writeValueMapToFile(map, path));
    ValueMap back = fs->getValueMapFromFile(path);

    // Each kind as it reads back: numbers come back in the property list's two kinds.
    const std::pair<const char*, Value> expected[] = {
        {"byte", Value(200)},
        {"int", Value(-123456)},
        {"intMax", Value(INT_MAX)},
        {"unsigned", Value(4000000000u)},
        {"float", Value(static_cast<double>(0.1f))},
        {"double", Value(0.1)},
        {"bigInteger", Value(6000000000.0)},
        {"true", Value(true)},
        {"false", Value(false)},
        {"text", map["text"]},
        {"empty", Value("")},
        {"vector", map["vector"]},
        {"emptyVector", map["emptyVector"]},
        {"map", map["map"]},
        {"emptyMap", map["emptyMap"]},
    };
    // Comes before the loop because back[key] adds a key that is absent, which would hide a lost
    // or extra entry from the count.
    EXPECT_EQ(back.size(), std::size(expected));
    for (const auto& [key, value] : expected)
        EXPECT_EQ(back[key], value) << key << " read back as " << back[key].getDescription();

    ValueVector vector{Value(1), Value(ValueVector{Value("x")}), Value(map["map"])};
    const std::string vectorPath = tree.path("writable/vector.plist");
    ASSERT_TRUE(fs->writeValueVectorToFile(vector, vectorPath));
    EXPECT_EQ(fs->getValueVectorFromFile(vectorPath), vector);
    // A dictionary file is not a vector, and a vector file is not a map.
    EXPECT_TRUE(fs->getValueVectorFromFile(path).empty());
    // A root of the wrong kind gives the same empty result as the missing file below, so a caller
    // cannot tell the two apart.
    EXPECT_TRUE(fs->getValueMapFromFile(vectorPath).empty());
    EXPECT_TRUE(fs->getValueMapFromFile("missing.plist").empty());
}

// writeToFile leaves null values out at every depth, which a property list cannot express, yet the
// caller's map must still equal its earlier copy.
TEST_F(FileUtilsFixture, PropertyListWritesLeaveTheCallersMapAlone)
{
    ValueMap inner{{"gone", Value()}, {"kept", Value(1)}};
    ValueMap map{{"none", Value()}, {"inner", Value(inner)}, {"list", Value(ValueVector{Value(), Value(2)})}};
    const ValueMap before = map;
    const std::string path = tree.path("writable/nulls.plist");
    ASSERT_TRUE(fs->writeToFile(map, path));
    EXPECT_EQ(map, before);
    ValueMap back = fs->getValueMapFromFile(path);
    // The "none" and "gone" keys have vanished, and with the null gone from the list, 2 has moved
    // from index 1 to index 0.
    EXPECT_EQ(back, (ValueMap{{"inner", Value(ValueMap{{"kept", Value(1)}})}, {"list", Value(ValueVector{Value(2)})}}));

    // What a property list cannot hold fails the write and leaves no file.
    e2d::ValueMapIntKey intKeys{{1, Value(1)}};
    EXPECT_FALSE(fs->writeValueMapToFile(ValueMap{{"ik", Value(intKeys)}}, tree.path("writable/ik.plist")));
    // In contrast to writeToFile above, this call does not skip a null but fails because of it.
    EXPECT_FALSE(fs->writeValueVectorToFile(ValueVector{Value(1), Value()}, tree.path("writable/nv.plist")));
    // The length of 3 is needed, as the string would otherwise end at the zero byte. XML has no
    // way to hold that character, so the write is refused.
    EXPECT_FALSE(
        fs->writeValueVectorToFile(ValueVector{Value(std::string("a\0b", 3))}, tree.path("writable/nul.plist")));
    EXPECT_FALSE(e2d::test::TempTree::exists(tree.path("writable/ik.plist")));
    EXPECT_FALSE(e2d::test::TempTree::exists(tree.path("writable/nv.plist")));
    // The map itself is fine. The parent folder does not exist, and the write fails rather than
    // creating it.
    EXPECT_FALSE(fs->writeToFile(ValueMap{{"a", Value(1)}}, tree.path("no/dir/x.plist")));
}

TEST_F(FileUtilsFixture, PropertyListFromData)
{
    const std::string text = "<plist><dict><key>a</key><integer>1</integer></dict></plist>";
    ValueMap m = fs->getValueMapFromData(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(m, (ValueMap{{"a", Value(1)}}));
    // A length of zero counts as no data, whatever the pointer leads to.
    EXPECT_TRUE(fs->getValueMapFromData(text.data(), 0).empty());
    // 23 is the full length of this text, so it parses, but its root is an array and the map comes
    // back empty.
    EXPECT_TRUE(fs->getValueMapFromData("<plist><array/></plist>", 23).empty());
}
