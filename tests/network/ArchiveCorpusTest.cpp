// Replays the committed fuzz corpus of the archive extractor in the normal
// build, so inputs that once mattered stay checked.

#include "fuzz/network/ArchiveFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(ArchiveCorpus, EveryInputStaysInsideItsFolder)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_NETWORK_FUZZ_CORPUS_DIR) / "archive";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runArchiveInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    EXPECT_GE(files, 4);
}
