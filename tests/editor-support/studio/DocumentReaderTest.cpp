// The JSON getters with their defaults, and binary documents written by the
// fixture builder (compressed or not, with broken sizes and offsets).
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/BinDocLoader.h"
#include "fixtures/OlderUiFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace e2d {
namespace {

using ::studio::BinDocLoader;
using ::studio::JsonValueHelper;
using ::studio::stExpBinNode;

// Each test builds its own JSON text or binary bytes in memory and runs them through the reading
// code directly, so no test here depends on an asset document or on another test having run first.
class DocumentReaderTest : public test::StudioFixture {};

TEST_F(DocumentReaderTest, JsonGettersFallBackToTheirDefaults)
{
    // The members cover the shapes a getter must tell apart: right type, wrong type, explicit
    // null, duplicate name and a number too large for an int. The array mixes a number, a text and
    // a null for the indexed getters.
    rapidjson::Document doc;
    doc.Parse(R"({"i": 5, "f": 3, "b": true, "one": 1, "s": "text", "n": null, "a": [1.5, "x", null],
                  "dup": 1, "dup": 2, "neg": -7, "big": 1e30})");
    ASSERT_TRUE(doc.IsObject());
    // A default-constructed rapidjson value is null, so this stands for a root that isn't an
    // object at all. Getters must give the default for it, as rapidjson itself asserts on a member
    // lookup in a non-object.
    const rapidjson::Value null;
    JsonValueHelper* json = JsonValueHelper::getInstance();

    EXPECT_EQ(json->getInt(doc, "i"), 5);
    EXPECT_EQ(json->getInt(doc, "dup"), 1) << "the first member of a name wins";
    EXPECT_EQ(json->getInt(doc, "n", 9), 9);
    EXPECT_EQ(json->getInt(doc, "s", 9), 9) << "a text is no integer";
    EXPECT_EQ(json->getInt(doc, "big", 9), 9) << "out of range";
    EXPECT_EQ(json->getInt(null, "i", 4), 4);
    EXPECT_EQ(json->getInt(doc["a"], "i", 4), 4) << "an array root has no members";
    // The member is written as the integer 3, so the float getter has to accept any JSON number
    // and not just one with a decimal point.
    EXPECT_FLOAT_EQ(json->getFloat(doc, "f"), 3.0f);
    EXPECT_TRUE(json->getBool(doc, "b"));
    EXPECT_FALSE(json->getBool(doc, "one", true)) << "only JSON true is true";
    EXPECT_TRUE(json->getBool(doc, "missing", true));
    EXPECT_STREQ(json->getString(doc, "s"), "text");
    EXPECT_STREQ(json->getString(doc, "missing", "Text Label"), "Text Label");
    // With no default passed, a member of the wrong type gives a null pointer and not an empty
    // text, so callers have to check before using the result.
    EXPECT_EQ(json->getString(doc, "i"), nullptr);
    EXPECT_EQ(json->getArraySize(doc, "a"), 3);
    EXPECT_EQ(json->getArraySize(doc, "s", 7), 7);
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 0), 1.5f);
    // Index 2 exists but holds null, while index 5 on the next line lies past the end. Both lead
    // to the default.
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 2, 8.0f), 8.0f);
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 5, 8.0f), 8.0f);
    EXPECT_STREQ(json->getStringAt(doc, "a", 1), "x");
    EXPECT_TRUE(json->getObjectAt(doc, "a", 9).IsNull());
    // Only the range counts here: element 2 is null and still exists. Valid indexes of this array
    // are 0 to 2, so -1 and 3 fail.
    EXPECT_TRUE(json->hasElement(doc["a"], 2));
    EXPECT_FALSE(json->hasElement(doc["a"], -1));
    EXPECT_FALSE(json->hasElement(doc["a"], 3));
    // An explicit null is a member but isn't present. Code that must treat null like a missing key
    // has to ask isPresent.
    EXPECT_TRUE(json->hasMember(doc, "n"));
    EXPECT_FALSE(json->isPresent(json->getMember(doc, "n")));
}

TEST_F(DocumentReaderTest, BinaryDocumentsWalkByNameAndValue)
{
    // Each entry is name, stored kind and value text. The kinds of "visible" and "enabled"
    // deliberately contradict their values, and "tip" holds the word null as a text.
    const std::vector<test::studio::BinDocMember> members = {
        {"name", 5, "panel"}, {"visible", 2, "0"}, {"enabled", 1, "1"}, {"tip", 5, "null"}, {"width", 6, "120"}};
    for (bool compressed : {false, true}) {
        const std::string bytes = test::studio::buildBinDoc("Widget", members, compressed);
        BinDocLoader loader;
        ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
        stExpBinNode* root = loader.getRootNode();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->getKind(&loader), 3);
        EXPECT_STREQ(root->getName(&loader), "Widget");
        ASSERT_EQ(root->getChildCount(&loader), 5);
        // The children lie side by side, so the first one's pointer is indexed like an array.
        // Names, kinds and values still need the loader to be resolved.
        stExpBinNode* children = root->getChildren(&loader);
        // Three rows differ from what was written. For booleans the value decides the kind:
        // "visible" is stored as 2 with "0" and reads as 1, "enabled" is stored as 1 with "1" and
        // reads as 2. The text "null" reads as empty.
        struct Expect {
            const char* name;
            int kind;
            const char* value;
        } expected[] = {
            {"name", 5, "panel"}, {"visible", 1, "0"}, {"enabled", 2, "1"}, {"tip", 5, ""}, {"width", 6, "120"}};
        for (int i = 0; i < 5; ++i) {
            EXPECT_STREQ(children[i].getName(&loader), expected[i].name);
            EXPECT_EQ(children[i].getKind(&loader), expected[i].kind) << expected[i].name;
            EXPECT_STREQ(children[i].getValue(&loader), expected[i].value) << expected[i].name;
        }
        // The "null" text was rewritten in the loaded data, for good.
        EXPECT_STREQ(children[3].getValue(&loader), "");
        // A loader reads once.
        EXPECT_TRUE(loader.readDocument(nullptr, 0));
    }
}

// Arrays `levels` deep, each holding one array (a leaf number at the bottom)
// and `copies` more records sharing its list.
std::string sharedLists(int levels, int copies)
{
    // Each pass wraps the text once more. sharedLists(2, 1) gives 6 records: the root, "a", two
    // outer and two inner ones. A walk meets 8 nodes, as both outer records lead to the same two
    // leaves. The leaves met number (copies + 1) to the power of levels.
    std::string text = "0";
    for (int i = 0; i < levels; ++i)
        text = "[" + text + ",{\"$repeat\":" + std::to_string(copies) + "}]";
    return test::studio::buildUiDocument("{\"a\":" + text + "}", true);
}

TEST_F(DocumentReaderTest, TreesLargerThanTheirRecordsAreRefused)
{
    // "a" (record 1) naming its own record as its only child.
    std::string loop = test::studio::buildUiDocument(R"({"a":[7]})", false);
    // The node area's offset is stored at byte 80 and counts from byte 88, where the data begins.
    // Records are 16 bytes, so record 1 starts 16 bytes into the area and its child list offset
    // sits 12 bytes further. Writing 16 there makes "a" its own child, and a plain walk would
    // never end.
    std::uint32_t nodeArea = 0;
    std::memcpy(&nodeArea, &loop[80], 4);
    const std::uint32_t self = 16;
    std::memcpy(&loop[88 + nodeArea + 16 + 12], &self, 4);

    // The values run from 0 to 254. A long list is fine as long as one record owns it, so this
    // case guards against refusing documents merely for being wide.
    std::string wide = "[0";
    for (int i = 1; i < 255; ++i)
        wide += "," + std::to_string(i);
    wide += "]";
    // The smallest shared case is refused just like the big ones, whose walks would meet 100^4 =
    // 100 million and 2^40, about a trillion, leaves from a few hundred records or fewer.
    struct Case {
        const char* what;
        std::string bytes;
        bool read;
    } cases[] = {
        {"nested lists, each its own", test::studio::buildUiDocument(R"({"a":[[1,[2,3]],[4],{"b":[5]}]})", true), true},
        {"one list of 255 values", test::studio::buildUiDocument("{\"a\":" + wide + "}", false), true},
        {"one list shared by two records", sharedLists(2, 1), false},
        {"4 levels of 100 shared lists", sharedLists(4, 99), false},
        {"40 levels of 2 shared lists", sharedLists(40, 1), false},
        {"a list holding its own record", loop, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture is emptied first so that the count of one below belongs to this case alone.
        // A refusal logs a single line, however many lists are shared.
        logCapture->clear();
        BinDocLoader loader;
        EXPECT_EQ(loader.readDocument(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.read);
        // A refused document must leave no root behind, or a caller ignoring the result could
        // still walk the endless tree.
        EXPECT_EQ(loader.getRootNode() != nullptr, c.read);
        if (!c.read) {
            EXPECT_EQ(logCapture->size(), 1u);
            EXPECT_TRUE(loggedLine("shared child lists"));
        }
    }
}

TEST_F(DocumentReaderTest, JsonTextIsParsedWithBoundedNesting)
{
    // Opening and closing parts repeat equally often, so an empty closing text yields a document
    // that never ends its objects.
    const auto nested = [](int levels, const std::string& open, const char* inner, const std::string& close) {
        std::string text;
        for (int i = 0; i < levels; ++i)
            text += open;
        text += inner;
        for (int i = 0; i < levels; ++i)
            text += close;
        return text;
    };
    // 512 and 513 pin both sides of the limit. The limit also holds inside a member no reader asks
    // for, since parsing has to pass through it. The unclosed objects are reported as too deep and
    // not as bad JSON, so the depth check fires before the end of the text is reached.
    const struct {
        const char* what;
        std::string text;
        const char* refusal; // null when read
    } cases[] = {
        {"a plain object", R"({"a":[1,{"b":null}],"c":"x"})", nullptr},
        {"arrays 512 deep", nested(512, "[", "", "]"), nullptr},
        {"arrays 513 deep", nested(513, "[", "", "]"), "nested more than 512 levels"},
        {"an unused member 90,000 deep", "{\"nodeTree\":{}, \"unused\":" + nested(90000, "[", "", "]") + "}",
         "nested more than 512 levels"},
        {"objects 90,000 deep, never closed", nested(90000, "{\"a\":", "", ""), "nested more than 512 levels"},
        {"cut short", R"({"a":[1,)", "not JSON"},
        {"empty", "", "not JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rapidjson::Document document;
        // Starting from an object makes the null check below meaningful: a refused parse has to
        // reset the document, not just leave it untouched.
        document.SetObject();
        const char* refusal = ::studio::parseJsonText(document, c.text.data(), c.text.size());
        if (c.refusal) {
            ASSERT_NE(refusal, nullptr);
            EXPECT_STREQ(refusal, c.refusal);
            EXPECT_TRUE(document.IsNull());
        } else {
            EXPECT_EQ(refusal, nullptr);
            EXPECT_FALSE(document.IsNull());
        }
    }
    rapidjson::Document deep;
    // The 512-level case is used again to show that the nesting check counts exactly: it fits 512
    // and fails 511. A bare number has no levels and fits even 0.
    ASSERT_EQ(::studio::parseJsonText(deep, cases[1].text.data(), cases[1].text.size()), nullptr);
    EXPECT_TRUE(::studio::jsonNestingWithin(deep, 512));
    EXPECT_FALSE(::studio::jsonNestingWithin(deep, 511));
    EXPECT_TRUE(::studio::jsonNestingWithin(rapidjson::Value(3), 0));
}

TEST_F(DocumentReaderTest, BrokenBinaryDocumentsAreRefused)
{
    const std::string good = test::studio::buildBinDoc("W", {{"a", 5, "x"}}, false);
    const std::string packed = test::studio::buildBinDoc("W", {{"a", 5, "x"}}, true);
    // Little-endian, as the format stores it; at() fails the test on an
    // offset past the end.
    const auto withU32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
        // The lowest byte goes first: 0x10000 is written as 00 00 01 00. The text is taken by
        // value, so the document passed in stays intact for the next case.
        for (std::size_t i = 0; i < 4; ++i)
            bytes.at(at + i) = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The patched fields are the data size at 64, the compressed size at 68, and the node and
    // string area offsets at 80 and 84. An offset of 0xFFFFFFF0 plus the 88 header bytes would
    // wrap to 72 in 32 bits and look valid, so the bounds check must not overflow.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"shorter than the header", good.substr(0, 40)},
        {"data cut short", good.substr(0, good.size() - 3)},
        {"zero data size", withU32(good, 64, 0)},
        {"huge data size", withU32(good, 64, 0x7FFFFFFF)},
        {"node area past the end", withU32(good, 80, 0x10000)},
        {"string area past the end", withU32(good, 84, 0xFFFFFFF0)},
        {"compressed size past the end", withU32(packed, 68, 0x10000)},
        {"inflates short", withU32(packed, 64, 4096)},
        {"more than zlib can inflate to", withU32(packed, 64, 60000000)},
        {"not zlib", withU32(withU32(good, 68, 8), 64, 40)},
    };
    for (const Case& c : cases) {
        // A loader that has read a document answers true to a later call, so every case needs a
        // fresh one.
        BinDocLoader loader;
        EXPECT_FALSE(loader.readDocument(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()))
            << c.what;
        EXPECT_EQ(loader.getRootNode(), nullptr) << c.what;
    }

    // Records that point outside the data area read as empty, childless.
    std::string stray = good;
    // The root's record follows the 88-byte header and 20 bytes of data. Its child count is at
    // byte 4. 200 records of 16 bytes would take 3200 bytes, far more than this document holds.
    const std::size_t rootRecord = 88 + 12 + 8;
    stray[rootRecord + 4] = static_cast<char>(200); // 200 children
    std::memcpy(&stray[rootRecord + 8], "\xF0\xFF\xFF\x0F", 4);
    BinDocLoader loader;
    // Loading still succeeds: a stray record is caught when it's read, and the count and the child
    // pointer must agree that there are no children.
    ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(stray.data()), stray.size()));
    EXPECT_EQ(loader.getRootNode()->getChildCount(&loader), 0);
    EXPECT_EQ(loader.getRootNode()->getChildren(&loader), nullptr);
    EXPECT_STREQ(loader.getRootNode()->getValue(&loader), "");
}

} // namespace
} // namespace e2d
