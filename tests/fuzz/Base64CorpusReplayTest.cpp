// Replays the Base64 corpus through the fuzzer's own checks.
#include "Base64DecodeFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Each corpus file is read whole as raw bytes and must make runBase64DecodeInput return an empty
// string; a failure names the file and the loop goes on.
TEST(FuzzCorpusReplay, Base64Decode)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_FUZZ_CORPUS_DIR) / "base64_decode";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(runBase64DecodeInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without this floor an empty folder would pass with nothing checked.
    EXPECT_GE(files, 4);
}
