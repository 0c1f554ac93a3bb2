// Replays the log line corpus through the fuzzer's own checks.
#include "LogLineFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

TEST(FuzzCorpusReplay, LogLine)
{
    const std::filesystem::path dir = std::filesystem::path(E2D_FUZZ_CORPUS_DIR) / "log_line";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failure names the corpus file, and the loop goes on to the remaining ones.
        EXPECT_EQ(runLogLineInput(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without a minimum count, an empty folder would pass with nothing checked.
    EXPECT_GE(files, 5);
}
