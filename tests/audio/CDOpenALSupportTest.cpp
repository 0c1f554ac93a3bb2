/*
 * Checks the decoding of sound files into OpenAL sample data, and the lookup of paths. A table of
 * small generated tones runs through the loader, each row giving the file to write and either the
 * expected OpenAL format or a refusal. Separate tests feed it damaged bytes and pass it paths that
 * cannot be resolved.
 */
#include "audio/CDOpenALSupport.h"
#include "audio/CDUtilities.h"

#include "audio/support/AudioTestSupport.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <ostream>

using namespace e2d::test;

namespace {

struct LoadCase {
    const char* name;
    int format; // 0: the bytes come from wavBytes
    int channels;
    bool loads;
    ALenum alFormat;
};

// GoogleTest finds this overload by argument type and prints the file name on failure instead of
// the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* os)
{
    *os << c.name;
}

class CDLoadTable : public ::testing::TestWithParam<LoadCase> {};

TEST_P(CDLoadTable, PicksTheReaderByExtensionAndKeepsItsRefusals)
{
    const LoadCase& c = GetParam();
    TempTree tree;
    const std::string path = tree.path(c.name);
    const long frames = 1000;
    // What libsndfile can write depends on how it was built, MP3 for instance, so such a row is
    // skipped and not failed.
    if (!writeTone(path, ToneShape{22050, c.channels, frames, c.format}))
        GTEST_SKIP() << "libsndfile cannot write " << c.name;
    ALsizei size = -1;
    ALenum format = -1;
    ALsizei rate = -1;
    void* pcm = loadOpenALAudioData(path, &size, &format, &rate);
    EXPECT_EQ(pcm != nullptr, c.loads);
    if (pcm) {
        EXPECT_EQ(format, c.alFormat);
        EXPECT_EQ(rate, 22050);
        // Depth follows from the format returned, not the one in the file: deep24.caf comes back
        // as 16-bit, so 1000 mono frames must give 2000 bytes, not 3000.
        const int bytesPerSample = (format == AL_FORMAT_MONO8 || format == AL_FORMAT_STEREO8) ? 1 : 2;
        // Lossy formats may pad their last block; everything else is exact.
        if ((c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV || (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_CAF)
            EXPECT_EQ(size, ALsizei(frames * c.channels * bytesPerSample));
        else
            EXPECT_GT(size, 0);
    }
    // The caller owns the samples and releases them with free, which also accepts the null of a
    // refused file.
    std::free(pcm);
}

constexpr int kWav16 = SF_FORMAT_WAV | SF_FORMAT_PCM_16;

// The same content can load or fail depending on its container: 24-bit and big-endian samples are
// refused in a WAV file but converted to 16-bit from a CAF file. Three channels are refused in
// both WAV and Ogg, as the OpenAL formats used here are mono or stereo.
INSTANTIATE_TEST_SUITE_P(
    Files, CDLoadTable,
    ::testing::Values(
        LoadCase{"mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, true, AL_FORMAT_MONO8},
        LoadCase{"stereo8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, true, AL_FORMAT_STEREO8},
        LoadCase{"mono16.wav", kWav16, 1, true, AL_FORMAT_MONO16},
        LoadCase{"stereo16.wav", kWav16, 2, true, AL_FORMAT_STEREO16},
        LoadCase{"UPPER.WAV", kWav16, 2, true, AL_FORMAT_STEREO16},
        LoadCase{"no_extension", kWav16, 1, true, AL_FORMAT_MONO16},
        LoadCase{"big_endian.wav", kWav16 | SF_ENDIAN_BIG, 1, false, 0},
        LoadCase{"deep24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, false, 0},
        LoadCase{"three.wav", kWav16, 3, false, 0}, LoadCase{"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, false, 0},
        LoadCase{"deep24.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24 | SF_ENDIAN_BIG, 1, true, AL_FORMAT_MONO16},
        LoadCase{"big.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG, 2, true, AL_FORMAT_STEREO16},
        LoadCase{"compressed.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, true, AL_FORMAT_MONO16},
        LoadCase{"compressed.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, true, AL_FORMAT_MONO16},
        LoadCase{"three.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 3, false, 0}),
    [](const ::testing::TestParamInfo<LoadCase>& info) {
        // Test names may hold only letters, digits and underscores, so mono8.wav becomes
        // mono8_wav. Names must also be unique, which is why the extension is kept.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == '.')
                ch = '_';
        return name;
    });

TEST(CDOpenALSupport, DamagedFilesAreRefusedByBothReaders)
{
    TempTree tree;
    const std::string good = wavBytes(8000, 1, 400);
    for (const char* name : {"junk.wav", "junk.ogg"}) {
        // The contents are an empty file, 64 bytes that form no header, and a WAV file cut after
        // 30 bytes, before any sample.
        for (const std::string& bytes : {std::string(), std::string(64, '\x01'), good.substr(0, 30)}) {
            writeBytes(tree.path(name), bytes);
            ALsizei size = -1;
            EXPECT_EQ(loadOpenALAudioData(tree.path(name), &size, nullptr, nullptr), nullptr) << name;
            // A refusal sets the size to 0, and the null format and rate pointers are accepted.
            EXPECT_EQ(size, 0);
        }
    }
}

TEST(CDUtilities, AbsolutePathsAreNeverLookedUp)
{
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("/nowhere/a.wav"), "/nowhere/a.wav");
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath(""), "");
    // A relative path that is found nowhere comes back unchanged, not empty.
    EXPECT_EQ(CDUtilities::fullPathFromRelativePath("surely/not/there.wav"), "surely/not/there.wav");
}

} // namespace
