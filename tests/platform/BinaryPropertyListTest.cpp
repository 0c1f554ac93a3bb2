/*
 * Encodes binary property lists in memory and checks which values e2d::PropertyList::parse makes
 * of them and which inputs it refuses. Encoded objects go into a builder, which hands back their
 * indexes; containers refer to children by those indexes, and build() lays out header, objects,
 * offset table and trailer. Other tests read the format through FileUtils and from corpus files,
 * so the parser is not judged by this builder alone.
 */
#include "FileUtilsFixture.h"

#include "platform/PropertyList.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using e2d::Value;
using e2d::ValueMap;
using e2d::ValueVector;

namespace {

// Writes the binary form object by object: enough of the format to build
// both good lists and damaged ones.
class BplistBuilder {
public:
    // The returned index is the number that array(), dict() and build() take as a reference.
    // Nothing checks references, which lets a test write an object that points at itself or at
    // nothing.
    int add(const std::string& encoded)
    {
        _objects.push_back(encoded);
        return static_cast<int>(_objects.size()) - 1;
    }

    static std::string integer(int64_t v)
    {
        // The low half of the marker is the power of two of the byte count: 3 means 8 bytes, most
        // significant first. Shifting the unsigned copy keeps negatives well defined; -5 ends in
        // FF FB.
        std::string s(1, '\x13');
        for (int i = 7; i >= 0; --i)
            s += static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
        return s;
    }
    // The 128-bit form: high and low halves, two's complement.
    static std::string integer128(uint64_t high, uint64_t low)
    {
        std::string s(1, '\x14');
        for (uint64_t half : {high, low})
            for (int i = 7; i >= 0; --i)
                s += static_cast<char>((half >> (8 * i)) & 0xFF);
        return s;
    }
    static std::string real(double d)
    {
        uint64_t bits;
        // Copying the bytes takes the bit pattern without breaking aliasing rules, and the shifts
        // below give big-endian order on every host.
        std::memcpy(&bits, &d, 8);
        std::string s(1, '\x23');
        for (int i = 7; i >= 0; --i)
            s += static_cast<char>((bits >> (8 * i)) & 0xFF);
        return s;
    }
    static std::string real32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        std::string s(1, '\x22');
        for (int i = 3; i >= 0; --i)
            s += static_cast<char>((bits >> (8 * i)) & 0xFF);
        return s;
    }
    static std::string withLength(unsigned type, size_t n)
    {
        // Counts up to 14 fit in the marker's low half. The value 15 announces that an integer
        // object with the count follows, here always a one-byte one, so 255 is the largest count.
        // The 21-character string starts 5F 10 15.
        if (n < 15)
            return std::string(1, static_cast<char>((type << 4) | n));
        return std::string(1, static_cast<char>((type << 4) | 0xF)) + "\x10" + std::string(1, static_cast<char>(n));
    }
    static std::string ascii(const std::string& text) { return withLength(0x5, text.size()) + text; }
    static std::string utf16(const std::u16string& text)
    {
        // The length counts 16-bit units, not characters or bytes. U+4E2D plus U+1F600 is three
        // units, as the second needs a surrogate pair, giving marker 63 and six bytes.
        std::string s = withLength(0x6, text.size());
        for (char16_t u : text) {
            s += static_cast<char>(u >> 8);
            s += static_cast<char>(u & 0xFF);
        }
        return s;
    }
    static std::string array(const std::vector<int>& refs)
    {
        std::string s = withLength(0xA, refs.size());
        // One byte for each reference, matching the reference size in the trailer, so only objects
        // 0 to 255 can be reached.
        for (int r : refs)
            s += static_cast<char>(r);
        return s;
    }
    static std::string dict(const std::vector<int>& keys, const std::vector<int>& values)
    {
        // All key references come first, then all value references. The count is taken from the
        // keys alone, so both vectors must have the same length.
        std::string s = withLength(0xD, keys.size());
        for (int r : keys)
            s += static_cast<char>(r);
        for (int r : values)
            s += static_cast<char>(r);
        return s;
    }

    std::string build(int top) const
    {
        // Offsets count from the start of the file, so the first object sits at 8, after the
        // header. A lone "abc" takes bytes 8 to 11, the table starts at 12, the trailer at 14, and
        // the whole is 46 bytes.
        std::string out = "bplist00";
        std::vector<size_t> offsets;
        for (const auto& o : _objects) {
            offsets.push_back(out.size());
            out += o;
        }
        const size_t tableOffset = out.size();
        for (size_t off : offsets) {
            // Two big-endian bytes for each entry, so every object must start below 65536.
            out += static_cast<char>(off >> 8);
            out += static_cast<char>(off & 0xFF);
        }
        std::string trailer(32, '\0');
        trailer[6] = 2; // offset size
        trailer[7] = 1; // reference size
        auto put = [&](int at, uint64_t v) {
            for (int i = 0; i < 8; ++i)
                trailer[at + i] = static_cast<char>((v >> (8 * (7 - i))) & 0xFF);
        };
        put(8, _objects.size());
        put(16, static_cast<uint64_t>(top));
        put(24, tableOffset);
        return out + trailer;
    }

private:
    // The position in this vector is the object's reference number, so entries must keep their
    // order.
    std::vector<std::string> _objects;
};

bool parseBytes(const std::string& bytes, Value& root)
{
    return e2d::PropertyList::parse(bytes.data(), bytes.size(), root, "test");
}

} // namespace

TEST(BinaryPropertyList, ReadsEveryObjectKind)
{
    BplistBuilder b;
    std::vector<std::pair<std::string, std::string>> entries = {
        {"i", BplistBuilder::integer(42)},
        {"neg", BplistBuilder::integer(-5)},
        {"unsigned", BplistBuilder::integer(4000000000LL)},
        {"big", BplistBuilder::integer(6000000000LL)},
        {"huge", BplistBuilder::integer(INT64_MAX)},
        {"r", BplistBuilder::real(0.1)},
        {"f", BplistBuilder::real32(1.5f)},
        {"t", std::string(1, '\x09')},
        {"false", std::string(1, '\x08')},
        {"s", BplistBuilder::ascii("a longer ascii string")},
        {"u", BplistBuilder::utf16(u"\u4e2d\U0001F600")},
        {"lone", BplistBuilder::utf16(std::u16string(1, char16_t(0xD800)))},
        {"date", std::string("\x33") + std::string(8, '\0')},
        {"data", "\x41x"},
    };
    std::vector<int> keys, values;
    for (const auto& [k, v] : entries) {
        keys.push_back(b.add(BplistBuilder::ascii(k)));
        values.push_back(b.add(v));
    }
    // Both the array and the inner dictionary refer to this one object: sharing is legal and must
    // not be mistaken for a cycle.
    const int one = b.add(BplistBuilder::integer(1));
    const int x = b.add(BplistBuilder::ascii("x"));
    keys.push_back(b.add(BplistBuilder::ascii("a")));
    values.push_back(b.add(BplistBuilder::array({one, x})));
    const int n = b.add(BplistBuilder::ascii("n"));
    keys.push_back(b.add(BplistBuilder::ascii("d")));
    values.push_back(b.add(BplistBuilder::dict({n}, {one})));
    // Fourteen simple entries plus "a" and "d" make sixteen, so this dictionary also exercises the
    // extended count.
    const int top = b.add(BplistBuilder::dict(keys, values));

    Value root;
    ASSERT_TRUE(parseBytes(b.build(top), root));
    ASSERT_EQ(root.getType(), Value::Type::MAP);
    // Integers take the narrowest form that keeps them exact: 4000000000 fits only unsigned 32
    // bits, 6000000000 becomes a double, and INT64_MAX, which a double would round, becomes text.
    // A lone surrogate turns into U+FFFD, while dates and data keep their key with an empty Value.
    const ValueMap expected{
        {"i", Value(42)},
        {"neg", Value(-5)},
        {"unsigned", Value(4000000000u)},
        {"big", Value(6000000000.0)},
        {"huge", Value("9223372036854775807")},
        {"r", Value(0.1)},
        {"f", Value(1.5)},
        {"t", Value(true)},
        {"false", Value(false)},
        {"s", Value("a longer ascii string")},
        {"u", Value("\xE4\xB8\xAD\xF0\x9F\x98\x80")},
        {"lone", Value("\xEF\xBF\xBD")},
        {"date", Value()},
        {"data", Value()},
        {"a", Value(ValueVector{Value(1), Value("x")})},
        {"d", Value(ValueMap{{"n", Value(1)}})},
    };
    EXPECT_EQ(root, Value(expected)) << root.getDescription();
}

TEST(BinaryPropertyList, RefusesDamagedAndHostileInput)
{
    std::vector<std::pair<const char*, std::string>> cases;
    {
        BplistBuilder b; // an array that holds itself
        b.add(BplistBuilder::array({0}));
        cases.push_back({"cycle", b.build(0)});
    }
    {
        BplistBuilder b; // 60 levels, each holding the level below twice: 2^60 visits
        // The file is tiny, 351 bytes for 61 objects, so a limit on input size alone would not
        // stop the blow-up.
        int prev = b.add(BplistBuilder::integer(1));
        for (int i = 0; i < 60; ++i)
            prev = b.add(BplistBuilder::array({prev, prev}));
        cases.push_back({"shared blow-up", b.build(prev)});
    }
    {
        BplistBuilder b;
        // Object 0 is the only one, so reference 7 lies past the offset table.
        b.add(BplistBuilder::array({7}));
        cases.push_back({"reference out of range", b.build(0)});
    }
    {
        BplistBuilder b;
        b.add(BplistBuilder::ascii("abc"));
        std::string bytes = b.build(0);
        // The last byte is the low end of the table offset: 12 becomes 127 in a 46-byte file.
        bytes[bytes.size() - 1] = '\x7f'; // offset table far away
        cases.push_back({"table out of range", bytes});
        std::string cut = b.build(0);
        // Removes "bc" and the first table byte. The trailer stays whole and still puts the table
        // at 12, but now itself begins at 11.
        cut.erase(10, 3);
        cases.push_back({"truncated", cut});
    }
    {
        BplistBuilder b;
        // The count says 255 characters, yet only five follow before the offset table.
        b.add(std::string("\x5F\x10\xff") + "short"); // string longer than the file
        cases.push_back({"string past the end", b.build(0)});
    }
    {
        BplistBuilder b;
        // The same integer serves as key and value. It is valid as a value, so the key is the one
        // reason to refuse.
        int k = b.add(BplistBuilder::integer(1));
        b.add(BplistBuilder::dict({k}, {k}));
        cases.push_back({"integer key", b.build(1)});
    }
    // Eight bytes leave no room for the 32-byte trailer.
    cases.push_back({"header only", "bplist00"});
    for (const auto& [name, bytes] : cases) {
        Value root;
        EXPECT_FALSE(parseBytes(bytes, root)) << name;
    }
}

TEST_F(FileUtilsFixture, BinaryPropertyListThroughFileUtils)
{
    BplistBuilder b;
    int k = b.add(BplistBuilder::ascii("frames"));
    int v = b.add(BplistBuilder::integer(12));
    int top = b.add(BplistBuilder::dict({k}, {v}));
    tree.write("res/sheet.plist", b.build(top));
    addStartupSearchPaths();
    EXPECT_EQ(fs->getValueMapFromFile("sheet.plist"), (ValueMap{{"frames", Value(12)}}));
    // The root is a dictionary, so asking for a vector must give an empty one.
    EXPECT_TRUE(fs->getValueVectorFromFile("sheet.plist").empty());
}

TEST(BinaryPropertyList, ReadsListsWrittenByAnotherWriter)
{
    // Seeds of the fuzz corpus written by a different implementation of the format.
    const std::string dir = std::string(E2D_PLATFORM_FUZZ_CORPUS_DIR) + "/property_list/";
    Value root;
    ASSERT_TRUE(parseBytes(e2d::test::TempTree::read(dir + "binary_unicode_array"), root));
    EXPECT_EQ(root, Value(ValueVector{Value("\xF0\x9F\x98\x80 smile"), Value("plain"), Value(std::string(40, 'x')),
                                      Value(0.5), Value(false)}))
        << root.getDescription();

    ASSERT_TRUE(parseBytes(e2d::test::TempTree::read(dir + "binary_sheet"), root));
    const ValueMap& sheet = root.asValueMap();
    // 2^40 is beyond 32 bits but exact as a double, so it stays a number, unlike "huge" below.
    EXPECT_EQ(sheet.at("big"), Value(1099511627776.0));
    EXPECT_EQ(sheet.at("huge"), Value("9223372036854775807"));
    EXPECT_EQ(sheet.at("neg"), Value(-1099511627776.0));
    EXPECT_EQ(sheet.at("when"), Value());
    EXPECT_EQ(sheet.at("blob"), Value());
    EXPECT_EQ(sheet.at("frames").asValueMap().at("a.png"), Value(ValueMap{{"x", Value(1)},
                                                                          {"y", Value(-2)},
                                                                          {"w", Value(3.5)},
                                                                          {"rotated", Value(true)},
                                                                          {"name", Value("a\xE4\xB8\xAD")}}));
}

TEST(BinaryPropertyList, WideIntegersKeepTheirSignAndEveryDigit)
{
    const uint64_t kAllOnes = ~uint64_t(0);
    struct Case {
        const char* name;
        std::string encoded;
        Value expected;
    };
    // Doubles hold every integer up to 2^53, so one more must come back as text. The value
    // decides, not the encoded width: 128-bit 5 and -1 are plain integers. For -2^63 - 1 the high
    // half is all ones, -2^64, and the low half adds 2^63 - 1.
    const Case cases[] = {
        {"2^53", BplistBuilder::integer(int64_t(1) << 53), Value(9007199254740992.0)},
        {"2^53 + 1", BplistBuilder::integer((int64_t(1) << 53) + 1), Value("9007199254740993")},
        {"-(2^53 + 1)", BplistBuilder::integer(-(int64_t(1) << 53) - 1), Value("-9007199254740993")},
        {"INT64_MIN", BplistBuilder::integer(INT64_MIN), Value("-9223372036854775808")},
        {"128-bit 2^63", BplistBuilder::integer128(0, uint64_t(1) << 63), Value("9223372036854775808")},
        {"128-bit 2^64 - 1", BplistBuilder::integer128(0, kAllOnes), Value("18446744073709551615")},
        {"128-bit 2^64", BplistBuilder::integer128(1, 0), Value("18446744073709551616")},
        {"128-bit -1", BplistBuilder::integer128(kAllOnes, kAllOnes), Value(-1)},
        {"128-bit -2^63 - 1", BplistBuilder::integer128(kAllOnes, (uint64_t(1) << 63) - 1),
         Value("-9223372036854775809")},
        {"128-bit 5", BplistBuilder::integer128(0, 5), Value(5)},
    };
    for (const Case& c : cases) {
        BplistBuilder b;
        const int top = b.add(c.encoded);
        Value root;
        ASSERT_TRUE(parseBytes(b.build(top), root)) << c.name;
        EXPECT_EQ(root, c.expected) << c.name << " read as " << root.getDescription();
    }
}

TEST(BinaryPropertyList, NestingUpToTheDepthLimitParsesAndOneMoreIsRefused)
{
    for (int depth : {e2d::PropertyList::kMaxDepth, e2d::PropertyList::kMaxDepth + 1}) {
        BplistBuilder b;
        // The innermost integer does not count as a level: depth is the number of arrays around
        // it. The outermost array refers to object depth - 1, so with one-byte references
        // kMaxDepth must not exceed 255.
        int inner = b.add(BplistBuilder::integer(7));
        for (int i = 0; i < depth; ++i)
            inner = b.add(BplistBuilder::array({inner}));
        Value root;
        EXPECT_EQ(parseBytes(b.build(inner), root), depth <= e2d::PropertyList::kMaxDepth) << depth;
    }
}
