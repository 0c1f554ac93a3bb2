// Language files written by the fixture builder: look-ups, replacement of
// the whole table by the next file, and files that are refused.
#include "editor-support/studio/StudioFixture.h"

#include "editor-support/studio/BinLocalizationManager.h"
#include "editor-support/studio/LocalizationRegistry.h"

#include <gtest/gtest.h>

namespace e2d {
namespace {

class LocalizationTest : public test::StudioFixture {
protected:
    void TearDown() override
    {
        // The manager lives for the process: leave its table empty.
        manager()->loadLanguageFile("none.bin");
        test::StudioFixture::TearDown();
    }
    static ::studio::ILocalizationManager* manager() { return ::studio::LocalizationRegistry::currentManager(); }
};

TEST_F(LocalizationTest, LookUpsFollowTheLastLoadedFile)
{
    EXPECT_EQ(manager(), ::studio::BinLocalizationManager::getInstance());
    EXPECT_EQ(manager()->localizedText("title"), "title") << "nothing loaded: keys show themselves";

    tree.write("en.bin",
               test::studio::buildLanguageFile({{"title", "Hello"}, {"k", "a"}, {"", "skipped"}, {"k", "b"}}));
    tree.write("fr.bin", test::studio::buildLanguageFile({{"title", "Bonjour"}}));
    tree.write("blank.bin", test::studio::buildLanguageFile({{"", "x"}}));
    tree.write("empty.bin", test::studio::buildLanguageFile({}));
    tree.write("broken.bin", std::string("\x08\x00\x00\x00garbage", 11));

    struct Case {
        const char* file;
        bool loaded;
        const char* key;
        const char* text;
    } cases[] = {
        {"en.bin", true, "title", "Hello"},
        {"en.bin", true, "k", "b"}, // a later item of the same key wins
        {"en.bin", true, "", ""},
        {"fr.bin", true, "k", "k"}, // the whole table was replaced
        {"fr.bin", true, "title", "Bonjour"},
        {"blank.bin", true, "x", "x"}, // only empty keys: loaded, table empty
        {"empty.bin", false, "title", "title"},
        {"broken.bin", false, "title", "title"},
        {"missing.bin", false, "title", "title"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(manager()->loadLanguageFile(FileUtils::getInstance()->fullPathForFilename(c.file)), c.loaded)
            << c.file;
        EXPECT_EQ(manager()->localizedText(c.key), c.text) << c.file << " " << c.key;
    }
}

} // namespace
} // namespace e2d
