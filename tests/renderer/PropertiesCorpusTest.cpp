// Replays the committed fuzz corpus of the material-file reader in the
// normal build, so inputs that once mattered stay checked.

#include "fuzz/renderer/PropertiesFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(PropertiesCorpus, EveryInputWalksCleanly)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_RENDERER_FUZZ_CORPUS_DIR) / "properties";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runPropertiesInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 5);
}
