// Replays the committed fuzz corpus of the Linux web view's navigations in
// the normal build.

#include "fuzz/platform/WebNavigationFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(WebNavigationCorpus, EveryURLIsDecidedOneWay)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "web_navigation";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runWebNavigationInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 5);
}
