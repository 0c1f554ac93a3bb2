// The audio fuzz target's entry on generated seeds and on the committed
// corpus. Setting E2D_WRITE_AUDIO_CORPUS writes the seeds into the corpus.
#include "fuzz/audio/AudioDecodeFuzz.h"

#include "audio/support/AudioTestSupport.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

using namespace e2d::test;

namespace {

// Each map key serves as the corpus file name and as the label of a failing replay. The first six
// seeds are edited in memory; the rest need a real encoder, so they are written to a temporary
// tree and read back.
std::map<std::string, std::string> audioSeeds()
{
    std::map<std::string, std::string> seeds;
    const std::string mono = wavBytes(8000, 1, 64);
    seeds["wav_mono16"] = mono;
    seeds["wav_stereo8"] = wavBytes(11025, 2, 48, 8);
    // The cut leaves 16 data bytes behind the 44-byte header, that is 8 of the 64 frames the
    // header still promises.
    seeds["wav_truncated"] = mono.substr(0, 60);
    seeds["wav_header_only"] = mono.substr(0, 44);
    std::string lying = mono;
    // Bytes 40 to 43 hold the data size in little-endian order, so they now read 0x7fffffff.
    lying[40] = '\xff'; // data chunk claims far more than the file holds
    lying[41] = '\xff';
    lying[42] = '\xff';
    lying[43] = '\x7f';
    seeds["wav_lying_size"] = lying;
    std::string manyChannels = mono;
    // Only the low byte of the channel count changes, from 1 to 64; the other header fields still
    // describe mono.
    manyChannels[22] = '\x40';
    seeds["wav_64_channels"] = manyChannels;

    TempTree tree;
    const struct {
        const char* name;
        int format;
        int channels;
    } written[] = {{"rifx16", SF_FORMAT_WAV | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 1},
                   {"wav24", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
                   {"aiff16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1},
                   {"caf_float", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1},
                   {"flac16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1},
                   {"ogg_vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1}};
    for (const auto& file : written) {
        const std::string path = tree.path(file.name);
        // A format that cannot be written is left out instead of failing here.
        if (writeTone(path, ToneShape{8000, file.channels, 200, file.format}))
            seeds[file.name] = TempTree::read(path);
    }
    return seeds;
}

TEST(AudioCorpusReplay, GeneratedSeedsAndCommittedCorpusKeepEveryBound)
{
    const auto seeds = audioSeeds();
    // Twelve seeds are possible, so at most two encoded formats may be missing.
    EXPECT_GE(seeds.size(), 10u);
    const std::filesystem::path dir = std::filesystem::path(E2D_AUDIO_FUZZ_CORPUS_DIR) / "audio_decode";
    // The variable's presence is enough, whatever its value. Writing comes before the directory
    // walk, so new files are replayed in the same run.
    if (std::getenv("E2D_WRITE_AUDIO_CORPUS")) {
        std::filesystem::create_directories(dir);
        for (const auto& seed : seeds)
            writeBytes((dir / seed.first).string(), seed.second);
    }
    for (const auto& seed : seeds) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(seed.second.data());
        // An empty string means that every bound held; otherwise the returned text shows up in the
        // failure.
        EXPECT_EQ(runAudioDecodeInput(bytes, seed.second.size()), "") << seed.first;
    }
    int files = 0;
    // The iterator throws when the directory is missing, which fails the test.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = TempTree::read(entry.path().string());
        EXPECT_EQ(runAudioDecodeInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "")
            << entry.path();
        ++files;
    }
    EXPECT_GE(files, 10);
}

} // namespace
