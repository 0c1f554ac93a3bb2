// Replays the committed fuzz corpus of the URI parser in the normal build,
// so inputs that once mattered stay checked.

#include "fuzz/network/ParsedUriFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(ParsedUriCorpus, EveryInputIsConsistent)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_NETWORK_FUZZ_CORPUS_DIR) / "parsed_uri";
    int files = 0;
    int parsed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runParsedUriInput(bytes.data(), bytes.size()), "") << entry.path();
        parsed += e2d::network::ParsedUri::parse(std::string(bytes.begin(), bytes.end())).valid ? 1 : 0;
        ++files;
    }
    EXPECT_GE(files, 10);
    EXPECT_GE(parsed, 5);
}
