// The video decoder's fuzz target on generated seeds and on the committed
// corpus. Setting E2D_WRITE_VIDEO_CORPUS writes the seeds into the corpus.
#include "fixtures/VideoFixtures.h"
#include "fuzz/video/VideoDecodeFuzz.h"
#include "platform/linux/VideoViewDecoder.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
    // MP3 sound in stereo, then in mono in the same track (two recordings
    // joined): the resampler set up for the first would read a channel the
    // second does not have.
    ClipSpec joined = small;
    joined.seconds = 0.4;
    joined.audioCodec = "libmp3lame";
    joined.soundChangesAt = 0.2;
    joined.channelsAfter = 1;
    seeds["mp4_mp3_stereo_then_mono"] = e2d::test::video::clipBytes(joined);
    seeds["text"] = "this is a line of text and no video at all\n";
    // Headers declaring a picture of 16000 x 16000: the codec's own (a raw
    // H.264 stream with its first blocks) and a Matroska container's.
    seeds["h264_16000x16000"] = e2d::test::video::h264Stream(16000, 16000, 1, 100, {0, 128, 255});
    ClipSpec declared = silent;
    declared.declaredWidth = 16000;
    declared.declaredHeight = 16000;
    seeds["mkv_declares_16000x16000"] = e2d::test::video::clipBytes(declared);
    return seeds;
}

// Resets the process's peak resident size and answers it later, in bytes.
class PeakMemory {
public:
    PeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }
    static std::size_t now() { return statusBytes("VmHWM:"); }
    static std::size_t resident() { return statusBytes("VmRSS:"); }

private:
    // A "<key> <n> kB" line of /proc/self/status, in bytes (0 when missing).
    static std::size_t statusBytes(const char* key)
    {
        std::ifstream status("/proc/self/status");
        const std::size_t keyLength = std::strlen(key);
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, keyLength, key) == 0)
                return static_cast<std::size_t>(std::strtoull(line.c_str() + keyLength, nullptr, 10)) * 1024;
        return 0;
    }
};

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
    EXPECT_GE(files, 10);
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
                          Case{"mp4_mp3_stereo_then_mono", 3, false}, Case{"mp4_truncated", 0, true},
                          Case{"mp4_header_only", 0, true}, Case{"text", 0, true}}) {
        SCOPED_TRACE(c.seed);
        const std::string& bytes = seeds.at(c.seed);
        std::string error;
        const std::size_t pictures =
            e2d::VideoViewDecoder::decodeAll(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), 64, error);
        EXPECT_GE(pictures, c.pictures);
        EXPECT_EQ(!error.empty(), c.fails) << error;
    }
}

// The size a header declares is checked before any picture is decoded: no
// picture of it is ever allocated, so the peak of the process's memory
// stays where it was. A small stream of the same making decodes.
TEST(VideoCorpusReplay, HeaderSizesPastTheBoundAreRefusedBeforeAnyPictureIsDecoded)
{
    using e2d::test::video::h264Stream;
    const auto seeds = videoSeeds();
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t pictures;
        const char* error;
    };
    const Case cases[] = {
        {"a small H.264 stream", h264Stream(64, 48, 3, -1, {0, 128, 255}), 3, ""},
        {"H.264 declaring 16000 x 16000", seeds.at("h264_16000x16000"), 0,
         "picture size 16000 x 16000 is out of bounds"},
        {"H.264 one block too wide", h264Stream(4112, 64, 1, 40, {255, 0, 0}), 0,
         "picture size 4112 x 64 is out of bounds"},
        {"a Matroska file declaring 16000 x 16000", seeds.at("mkv_declares_16000x16000"), 0,
         "picture size 16000 x 16000 is out of bounds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const PeakMemory peak;
        const std::size_t before = PeakMemory::resident();
        std::string error;
        const std::size_t pictures = e2d::VideoViewDecoder::decodeAll(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                                                      c.bytes.size(), 64, error);
        EXPECT_EQ(error, c.error);
        EXPECT_GE(pictures, c.pictures);
        if (c.pictures == 0) {
            EXPECT_EQ(pictures, 0u);
        }
        // One picture of 16000 x 16000 is 384 MB; a refused one costs nothing like it.
        EXPECT_LT(PeakMemory::now(), before + (64u << 20)) << "peak " << PeakMemory::now() << ", before " << before;
    }
}

} // namespace
