// Replays the committed fuzz corpus of the manifest reader in the normal
// build, so inputs that once mattered stay checked.

#include "fuzz/network/ManifestFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(ManifestCorpus, EveryInputIsConsistent)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_NETWORK_FUZZ_CORPUS_DIR) / "manifest";
    int files = 0;
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runManifestInput(bytes.data(), bytes.size()), "") << entry.path();
        e2d::extension::Manifest probe;
        loaded += probe.parseText(std::string(bytes.begin(), bytes.end()), "x/m") ? 1 : 0;
        ++files;
    }
    EXPECT_GE(files, 10);
    EXPECT_GE(loaded, 5);
}
