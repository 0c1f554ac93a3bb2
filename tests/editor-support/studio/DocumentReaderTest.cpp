// The JSON getters with their defaults, and binary documents written by the
// fixture builder (compressed or not, with broken sizes and offsets).
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/BinDocLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace e2d {
namespace {

using ::studio::BinDocLoader;
using ::studio::JsonValueHelper;
using ::studio::stExpBinNode;

class DocumentReaderTest : public test::StudioFixture {};

TEST_F(DocumentReaderTest, JsonGettersFallBackToTheirDefaults)
{
    rapidjson::Document doc;
    doc.Parse(R"({"i": 5, "f": 3, "b": true, "one": 1, "s": "text", "n": null, "a": [1.5, "x", null],
                  "dup": 1, "dup": 2, "neg": -7, "big": 1e30})");
    ASSERT_TRUE(doc.IsObject());
    const rapidjson::Value null;
    JsonValueHelper* json = JsonValueHelper::getInstance();

    EXPECT_EQ(json->getInt(doc, "i"), 5);
    EXPECT_EQ(json->getInt(doc, "dup"), 1) << "the first member of a name wins";
    EXPECT_EQ(json->getInt(doc, "n", 9), 9);
    EXPECT_EQ(json->getInt(doc, "s", 9), 9) << "a text is no integer";
    EXPECT_EQ(json->getInt(doc, "big", 9), 9) << "out of range";
    EXPECT_EQ(json->getInt(null, "i", 4), 4);
    EXPECT_EQ(json->getInt(doc["a"], "i", 4), 4) << "an array root has no members";
    EXPECT_FLOAT_EQ(json->getFloat(doc, "f"), 3.0f);
    EXPECT_TRUE(json->getBool(doc, "b"));
    EXPECT_FALSE(json->getBool(doc, "one", true)) << "only JSON true is true";
    EXPECT_TRUE(json->getBool(doc, "missing", true));
    EXPECT_STREQ(json->getString(doc, "s"), "text");
    EXPECT_STREQ(json->getString(doc, "missing", "Text Label"), "Text Label");
    EXPECT_EQ(json->getString(doc, "i"), nullptr);
    EXPECT_EQ(json->getArraySize(doc, "a"), 3);
    EXPECT_EQ(json->getArraySize(doc, "s", 7), 7);
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 0), 1.5f);
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 2, 8.0f), 8.0f);
    EXPECT_FLOAT_EQ(json->getFloatAt(doc, "a", 5, 8.0f), 8.0f);
    EXPECT_STREQ(json->getStringAt(doc, "a", 1), "x");
    EXPECT_TRUE(json->getObjectAt(doc, "a", 9).IsNull());
    EXPECT_TRUE(json->hasElement(doc["a"], 2));
    EXPECT_FALSE(json->hasElement(doc["a"], -1));
    EXPECT_FALSE(json->hasElement(doc["a"], 3));
    EXPECT_TRUE(json->hasMember(doc, "n"));
    EXPECT_FALSE(json->isPresent(json->getMember(doc, "n")));
}

TEST_F(DocumentReaderTest, BinaryDocumentsWalkByNameAndValue)
{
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
        stExpBinNode* children = root->getChildren(&loader);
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

TEST_F(DocumentReaderTest, BrokenBinaryDocumentsAreRefused)
{
    const std::string good = test::studio::buildBinDoc("W", {{"a", 5, "x"}}, false);
    const std::string packed = test::studio::buildBinDoc("W", {{"a", 5, "x"}}, true);
    const auto withU32 = [](std::string bytes, std::size_t at, std::uint32_t value) {
        std::memcpy(&bytes[at], &value, 4);
        return bytes;
    };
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
        BinDocLoader loader;
        EXPECT_FALSE(loader.readDocument(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()))
            << c.what;
        EXPECT_EQ(loader.getRootNode(), nullptr) << c.what;
    }

    // Records that point outside the data area read as empty, childless.
    std::string stray = good;
    const std::size_t rootRecord = 88 + 12 + 8;
    stray[rootRecord + 4] = static_cast<char>(200); // 200 children
    std::memcpy(&stray[rootRecord + 8], "\xF0\xFF\xFF\x0F", 4);
    BinDocLoader loader;
    ASSERT_TRUE(loader.readDocument(reinterpret_cast<const unsigned char*>(stray.data()), stray.size()));
    EXPECT_EQ(loader.getRootNode()->getChildCount(&loader), 0);
    EXPECT_EQ(loader.getRootNode()->getChildren(&loader), nullptr);
    EXPECT_STREQ(loader.getRootNode()->getValue(&loader), "");
}

} // namespace
} // namespace e2d
