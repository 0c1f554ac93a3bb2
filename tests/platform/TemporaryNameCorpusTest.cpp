// Replays the committed fuzz corpus of the names a writable folder may hold
// in the normal build, so inputs that once mattered stay checked.

#include "fuzz/platform/TemporaryNameFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(TemporaryNameCorpus, OnlyTheNamesAWriterMakesAreTaken)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_PLATFORM_FUZZ_CORPUS_DIR) / "temporary_name";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runTemporaryNameInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 10);
}
