/*
 * Replays stored fuzz inputs through the fuzz entry points as ordinary tests. Each test pairs a
 * corpus folder with its run function, and replayWorldCorpus feeds that function one file at a
 * time, naming the file when the returned text is not the expected one.
 */
#include "fuzz/world/WorldFileFuzz.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> readCorpusFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void replayWorldCorpus(const char* name, std::string (*run)(const uint8_t*, size_t))
{
    const std::filesystem::path dir = std::filesystem::path(E2D_WORLD_FUZZ_CORPUS_DIR) / name;
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::vector<uint8_t> bytes = readCorpusFile(entry.path());
        EXPECT_EQ(run(bytes.data(), bytes.size()), "") << entry.path();
        ++files;
    }
    // Without this, a folder that exists but holds no files would pass untested.
    EXPECT_GT(files, 0);
}

TEST(WorldCorpusTest, MapFileCorpus)
{
    replayWorldCorpus("map_file", runMapFileInput);
}

TEST(WorldCorpusTest, FrameConfigCorpus)
{
    replayWorldCorpus("frame_config", runFrameConfigInput);
}

} // namespace
