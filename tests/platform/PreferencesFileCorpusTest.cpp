// Replays the committed fuzz corpus of the preferences file in the normal
// build, so inputs that once mattered stay checked.

#include "fuzz/platform/PreferencesFileFuzz.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(PreferencesFileCorpus, EveryInputReadsAndWritesBack)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "preferences_file";
    e2d::test::TempTree tree;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runPreferencesFileInput(bytes.data(), bytes.size(), tree.root()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 5);
}
