// Replays the committed fuzz corpus through the fuzzer's own entry, so every
// input that once mattered keeps being checked in the normal build.
#include "ProtocolDecodeFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(FuzzCorpusReplay, ProtocolDecode)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_FUZZ_CORPUS_DIR) / "protocol_decode";
    int files = 0, decoded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ProtocolDecodeOutcome outcome = runProtocolDecodeInput(bytes.data(), bytes.size());
        EXPECT_EQ(outcome.problem, "") << entry.path();
        ++files;
        decoded += outcome.decoded ? 1 : 0;
    }
    EXPECT_GE(files, 5);
    // The seeds are mostly well-formed bodies; one that no longer decodes would
    // mean the schema or the codec moved.
    EXPECT_GE(decoded, 5);
}
