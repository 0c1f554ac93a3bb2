/*
 * Checks AudioDecoder against sound files that each test creates in its own temporary tree. A
 * parameterised table writes a tone per format, opens it, reads past its end, then seeks back and
 * compares the bytes with the first read. The remaining tests cover input that must be refused, a
 * data chunk shorter than its header claims, and the limits of read and seek arguments. A decoder
 * has to be opened before it can read or seek, and both move one shared position.
 */
#include "audio/AudioDecoder.h"

#include "audio/support/AudioTestSupport.h"
#include "support/NoWait.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>

#include <ostream>
#include <vector>

using e2d::experimental::AudioDecoder;
using namespace e2d::test;

namespace {

// One table row: the tone to write and whether the decoder should accept it. The name is also the
// file name, so it must be unique once its dots become underscores.
struct DecodeCase {
    const char* name;
    int format;
    int sampleRate;
    int channels;
    long frames;
    bool opens;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class AudioDecoderTable : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(AudioDecoderTable, OpensMonoAndStereoOfEveryFormatAndRefusesMoreChannels)
{
    const DecodeCase& c = GetParam();
    TempTree tree;
    const std::string path = tree.path(std::string(c.name));
    ASSERT_TRUE(writeTone(path, ToneShape{c.sampleRate, c.channels, c.frames, c.format})) << c.name;

    AudioDecoder decoder;
    ASSERT_EQ(decoder.open(path.c_str()), c.opens) << c.name;
    // A refused file must leave the decoder closed with no frames to report, and nothing further
    // can be checked on it.
    if (!c.opens) {
        EXPECT_FALSE(decoder.isOpened());
        EXPECT_EQ(decoder.getTotalFrames(), 0u);
        return;
    }
    EXPECT_EQ(decoder.getSampleRate(), uint32_t(c.sampleRate));
    EXPECT_EQ(decoder.getChannelCount(), uint32_t(c.channels));
    // Two bytes per sample whatever the source depth, so 24-bit mono gives 2 and float stereo
    // gives 4.
    EXPECT_EQ(decoder.getBytesPerFrame(), uint32_t(2 * c.channels));
    EXPECT_EQ(decoder.getTotalFrames(), uint32_t(c.frames));

    // Everything comes out as 16-bit frames; the tail past the end is zeroed.
    std::vector<char> pcm(size_t(c.frames + 100) * decoder.getBytesPerFrame(), char(0x55));
    // The request exceeds the file by 100 frames, yet the result counts only the real ones.
    EXPECT_EQ(decoder.readFixedFrames(uint32_t(c.frames + 100), pcm.data()), uint32_t(c.frames));
    bool tailZero = true;
    // Starts at the first byte after the real frames, 882 for 441 mono frames. The buffer was
    // filled with 0x55, so a zero here was written by the decoder.
    for (size_t i = size_t(c.frames) * decoder.getBytesPerFrame(); i < pcm.size(); ++i)
        tailZero = tailZero && pcm[i] == 0;
    EXPECT_TRUE(tailZero);

    // The read above ran to the end, so this has to move backwards. For stereo, frame 10 begins at
    // byte 40 of the first read.
    ASSERT_TRUE(decoder.seek(10));
    std::vector<char> again(10 * decoder.getBytesPerFrame());
    EXPECT_EQ(decoder.readFixedFrames(10, again.data()), 10u);
    EXPECT_EQ(0, memcmp(again.data(), pcm.data() + 10 * decoder.getBytesPerFrame(), again.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AudioDecoderTable,
    ::testing::Values(DecodeCase{"u8_mono_22050.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 22050, 1, 2205, true},
                      DecodeCase{"s16_stereo_44100.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 2, 4410, true},
                      DecodeCase{"s24_mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 44100, 1, 441, true},
                      DecodeCase{"float_stereo.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 48000, 2, 480, true},
                      DecodeCase{"big_endian.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 22050, 2, 1000, true},
                      DecodeCase{"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 1, 4410, true},
                      DecodeCase{"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2, 4410, true},
                      DecodeCase{"three_channels.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100, 3, 441, false}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "tone.ogg"
        // becomes "tone_ogg".
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

// Lossy Ogg reports its own length; the table above checks exact counts for
// it too, which libsndfile keeps for Vorbis written by itself.

TEST(AudioDecoder, RefusesBadPathsAndDamagedFiles)
{
    TempTree tree;
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::string good = wavBytes(8000, 1, 800);
    const std::vector<Case> cases = {
        {"empty.wav", ""},
        {"garbage.wav", std::string(200, '\x7f')},
        {"header_only.wav", good.substr(0, 20)},
        {"no_samples.wav", wavBytes(8000, 1, 0)},
        {"text.ogg", "OggS but not really an ogg stream at all"},
    };
    // A fresh decoder per case keeps one refusal from influencing the next.
    for (const Case& c : cases) {
        writeBytes(tree.path(c.name), c.bytes);
        AudioDecoder decoder;
        EXPECT_FALSE(decoder.open(tree.path(c.name).c_str())) << c.name;
        EXPECT_FALSE(decoder.isOpened()) << c.name;
    }
    AudioDecoder decoder;
    EXPECT_FALSE(decoder.open(nullptr));
    EXPECT_FALSE(decoder.open(""));
    EXPECT_FALSE(decoder.open(tree.path("missing.wav").c_str()));
}

// A sound file that is no regular file is refused at once, never waited on.
TEST(AudioDecoder, RefusesWhatIsNoRegularFileAtOnce)
{
    TempTree tree;
    ASSERT_EQ(::mkfifo(tree.path("fifo.wav").c_str(), 0600), 0);
    tree.makeDir("folder.wav");
    for (const char* name : {"fifo.wav", "folder.wav"}) {
        AudioDecoder decoder;
        // Starts as true so that the check below fails unless open really returned false.
        bool opened = true;
        // Opening a FIFO for reading normally blocks until a writer appears, hence the guard
        // around the call.
        ASSERT_TRUE(
            returnsWithoutWaiting([&] { opened = decoder.open(tree.path(name).c_str()); }, {tree.path("fifo.wav")}))
            << name;
        EXPECT_FALSE(opened) << name;
        EXPECT_FALSE(decoder.isOpened()) << name;
    }
}

TEST(AudioDecoder, ATruncatedDataChunkDecodesWhatIsThere)
{
    TempTree tree;
    const std::string good = wavBytes(8000, 2, 800);
    // Half the samples cut off although the header still claims all of them.
    writeBytes(tree.path("cut.wav"), good.substr(0, good.size() - 1600));
    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(tree.path("cut.wav").c_str()));
    std::vector<char> pcm(800 * 4);
    // 800 stereo frames of 16 bits take 3200 bytes; the 1600 left make 400 frames, and that is the
    // count returned, not the 800 requested.
    EXPECT_EQ(decoder.readFixedFrames(800, pcm.data()), 400u);
}

TEST(AudioDecoder, ReadAndSeekRefuseInvalidArguments)
{
    TempTree tree;
    writeBytes(tree.path("a.wav"), wavBytes(8000, 1, 100));
    // Never opened, so read must give no frames and seek must fail.
    AudioDecoder closed;
    char buffer[64];
    EXPECT_EQ(closed.read(4, buffer), 0u);
    EXPECT_FALSE(closed.seek(0));

    AudioDecoder decoder;
    ASSERT_TRUE(decoder.open(tree.path("a.wav").c_str()));
    EXPECT_EQ(decoder.read(0, buffer), 0u);
    EXPECT_EQ(decoder.read(AudioDecoder::INVALID_FRAME_INDEX, buffer), 0u);
    EXPECT_EQ(decoder.read(4, nullptr), 0u);
    EXPECT_FALSE(decoder.seek(AudioDecoder::INVALID_FRAME_INDEX));
    // The file has 100 frames. Position 100, just past the last one, is a valid target from which
    // read returns 0, while 101 is refused.
    EXPECT_FALSE(decoder.seek(101));
    EXPECT_TRUE(decoder.seek(100));
    EXPECT_EQ(decoder.read(4, buffer), 0u);
}

} // namespace
