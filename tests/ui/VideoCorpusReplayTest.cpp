// The video decoder's fuzz target on generated seeds and on the committed
// corpus. Setting E2D_WRITE_VIDEO_CORPUS writes the seeds into the corpus.
#include "fixtures/VideoFixtures.h"
#include "fuzz/video/VideoDecodeFuzz.h"
#include "platform/linux/VideoViewDecoder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::map<std::string, std::string> videoSeeds()
{
    using e2d::test::video::ClipSpec;
    std::map<std::string, std::string> seeds;
    ClipSpec small;
    small.width = 16;
    small.height = 16;
    small.fps = 10;
    small.seconds = 0.3;
    small.colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    const std::string mp4 = e2d::test::video::clipBytes(small);
    seeds["mp4_tone"] = mp4;
    seeds["mp4_truncated"] = mp4.substr(0, mp4.size() * 2 / 3);
    seeds["mp4_header_only"] = mp4.substr(0, 32);
    ClipSpec silent = small;
    silent.toneHz = 0;
    silent.container = "matroska";
    const std::string mkv = e2d::test::video::clipBytes(silent);
    seeds["mkv_silent"] = mkv;
    std::string damaged = mkv;
    for (std::size_t i = damaged.size() / 2; i < damaged.size(); i += 7)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    seeds["mkv_damaged"] = damaged;
    ClipSpec bars = small;
    bars.bars = true;
    bars.container = "matroska";
    seeds["mkv_bars"] = e2d::test::video::clipBytes(bars);
    seeds["text"] = "this is a line of text and no video at all\n";
    return seeds;
}

TEST(VideoCorpusReplay, GeneratedSeedsAndCommittedCorpusKeepEveryBound)
{
    const auto seeds = videoSeeds();
    for (const auto& seed : seeds)
        ASSERT_FALSE(seed.second.empty()) << seed.first << ": the seed cannot be encoded";
    const std::filesystem::path dir = std::filesystem::path(E2D_UI_FUZZ_CORPUS_DIR) / "video_decode";
    if (std::getenv("E2D_WRITE_VIDEO_CORPUS")) {
        std::filesystem::create_directories(dir);
        for (const auto& seed : seeds)
            std::ofstream((dir / seed.first).string(), std::ios::binary) << seed.second;
    }
    for (const auto& seed : seeds) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(seed.second.data());
        EXPECT_EQ(runVideoDecodeInput(bytes, seed.second.size()), "") << seed.first;
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = e2d::test::TempTree::read(entry.path().string());
        EXPECT_EQ(runVideoDecodeInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        ++files;
    }
    EXPECT_GE(files, 7);
}

TEST(VideoCorpusReplay, WholeStreamsDecodeAndBrokenOnesSayWhy)
{
    const auto seeds = videoSeeds();
    struct Case {
        const char* seed;
        std::size_t pictures; // at least
        bool fails;
    };
    for (const Case& c : {Case{"mp4_tone", 3, false}, Case{"mkv_silent", 3, false}, Case{"mkv_bars", 3, false},
                          Case{"mp4_truncated", 0, true}, Case{"mp4_header_only", 0, true}, Case{"text", 0, true}}) {
        SCOPED_TRACE(c.seed);
        const std::string& bytes = seeds.at(c.seed);
        std::string error;
        const std::size_t pictures =
            e2d::VideoViewDecoder::decodeAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 64, error);
        EXPECT_GE(pictures, c.pictures);
        EXPECT_EQ(!error.empty(), c.fails) << error;
    }
}

} // namespace
