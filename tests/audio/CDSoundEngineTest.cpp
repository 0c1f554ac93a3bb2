/*
 * Exercises the sound engine on a real OpenAL device: handing out sources, loading buffers,
 * blocking, muting and locked sound sources. Each fixture test starts with 32 sources and one
 * second of silence in buffer 0. A play returns either a source id or one of two large refusal
 * codes, and the tests often ask OpenAL directly for the source state or listener gain to confirm
 * what the engine reports. The last test needs a process of its own because it takes the output
 * device away.
 */
#include "audio/CDSoundEngine.h"

#include "audio/AudioEngine.h"
#include "audio/CDSoundSource.h"
#include "audio/support/AudioTestSupport.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace e2d::test;

namespace {

// One second of 16-bit stereo silence at 44,100 Hz.
std::vector<char> stereoSecond()
{
    // A frame is two channels of 2 bytes, so one second takes 176,400 bytes.
    return std::vector<char>(44100 * 4, 0);
}

class CDSoundEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = CDSoundEngine::create();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // working engine and a filled buffer 0.
        ASSERT_TRUE(engine->functioning());
        ASSERT_EQ(engine->sourceTotal(), 32);
        pcm = stereoSecond();
        ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_STEREO16, ALsizei(pcm.size()), 44100));
    }
    std::shared_ptr<CDSoundEngine> engine;
    std::vector<char> pcm;
};

TEST_F(CDSoundEngineTest, ThirtyThirdEffectTakesOverTheFirstSource)
{
    std::vector<ALuint> sources;
    // The sounds loop, so none can finish and free its source before the 33rd asks for one.
    for (int i = 0; i < 33; ++i)
        sources.push_back(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true));
    for (int i = 0; i < 32; ++i)
        EXPECT_LT(sources[size_t(i)], kCDMuteCode) << i;
    EXPECT_EQ(sources[32], sources[0]);
    // Without this check an engine that gave out the same source every time would pass too.
    EXPECT_NE(sources[1], sources[0]);
}

TEST_F(CDSoundEngineTest, NonInterruptibleGroupsRefuseWhenEverySourcePlays)
{
    // Group 0 gets 2 of the 32 sources, so two looping sounds are enough to fill it.
    engine->defineSourceGroups(std::vector<int>{2, 30});
    EXPECT_EQ(engine->sourceGroupTotal(), 2);
    engine->setSourceGroupNonInterruptible(0, true);
    const ALuint first = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    const ALuint second = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    EXPECT_NE(first, second);
    // Where the previous test saw a playing source taken over, a non-interruptible group refuses
    // the new sound.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), kCDNoSourceCode);
    EXPECT_EQ(kCDNoSourceCode, 267313068u);
    // Stopping a sound frees its source, and the next play in the group gets that same one.
    engine->stopSound(first);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true), first);
    // Out-of-range groups and ids are refused, not read.
    EXPECT_EQ(engine->playSound(0, 7, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
    EXPECT_EQ(engine->playSound(5000, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
}

TEST_F(CDSoundEngineTest, BufferTableGrowsBySixteens)
{
    EXPECT_EQ(engine->bufferTotal(), 64);
    // Ids 0 to 63 fit the first table, so id 64 needs one step of 16, giving 80.
    EXPECT_TRUE(engine->loadBufferFromData(64, pcm.data(), AL_FORMAT_STEREO16, ALsizei(pcm.size()), 44100));
    EXPECT_EQ(engine->bufferTotal(), 80);
    auto other = CDSoundEngine::create();
    EXPECT_TRUE(other->loadBufferFromData(100, pcm.data(), AL_FORMAT_STEREO16, ALsizei(pcm.size()), 44100));
    // Id 100 needs at least 101 entries: 64 + 2 * 16 = 96 is too few, so three steps give 112.
    EXPECT_EQ(other->bufferTotal(), 112);
    EXPECT_FALSE(other->loadBufferFromData(-1, pcm.data(), AL_FORMAT_STEREO16, ALsizei(pcm.size()), 44100));
    EXPECT_FALSE(other->loadBufferFromData(3, nullptr, AL_FORMAT_STEREO16, 0, 44100));
    // A failed load is remembered in the buffer's state, not only in the return value.
    EXPECT_EQ(other->bufferState(3), CDSoundEngine::BUFFER_FAILED);
}

TEST_F(CDSoundEngineTest, ReloadingABufferStopsItsSources)
{
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    std::vector<char> mono(8000 * 2, 0);
    // OpenAL does not let a buffer be refilled while a source has it attached, so the playing
    // source has to be stopped and let go first.
    EXPECT_TRUE(engine->loadBufferFromData(0, mono.data(), AL_FORMAT_MONO16, ALsizei(mono.size()), 8000));
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    // The length comes from the new data: 16,000 bytes at 2 bytes per frame and 8000 frames per
    // second make 1 second.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(0), 1.0f);
    EXPECT_TRUE(engine->unloadBuffer(0));
    // An unloaded buffer has no length and answers -1, and playing it gives the mute code.
    EXPECT_EQ(engine->bufferDurationInSeconds(0), -1.0f);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
}

TEST_F(CDSoundEngineTest, BlockedGroupAndDisabledEngineRefuseEffects)
{
    const ALuint source = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, true);
    // Mind the sense of this flag: passing true blocks the group. Its playing sources stop and new
    // sounds get the mute code until false is passed.
    engine->setSourceGroupEnabled(0, true);
    EXPECT_TRUE(engine->sourceGroupEnabled(0));
    ALint state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
    EXPECT_EQ(kCDMuteCode, 267312043u);
    engine->setSourceGroupEnabled(0, false);
    EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
    engine->setEnabled(false);
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
}

TEST_F(CDSoundEngineTest, MuteKeepsTheMasterGainToRestore)
{
    engine->setMasterGain(0.4f);
    engine->setMute(true);
    // Muting silences the listener but leaves the master gain readable as it was set.
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.4f);
    float listener = 1.0f;
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    // A gain set while muted is only stored; it reaches the listener once the mute is lifted.
    engine->setMasterGain(0.6f);
    alGetListenerf(AL_GAIN, &listener);
    EXPECT_EQ(listener, 0.0f);
    engine->setMute(false);
    EXPECT_FLOAT_EQ(engine->masterGain(), 0.6f);
    EXPECT_TRUE(engine->getGainWorks());
}

TEST_F(CDSoundEngineTest, SoundSourcesLockTheirSourceAndSteerIt)
{
    // With just two sources in the group, holding one leaves a single source for everything else.
    engine->defineSourceGroups(std::vector<int>{2});
    auto held = engine->soundSourceForSound(0, 0);
    ASSERT_NE(held, nullptr);
    EXPECT_FLOAT_EQ(held->durationInSeconds(), 1.0f);
    EXPECT_FALSE(held->looping());
    held->setPan(0.5f);
    EXPECT_FLOAT_EQ(held->pan(), 0.5f);
    held->setGain(0.3f);
    held->setMute(true);
    // A muted sound source also reports the gain it will return to, not 0.
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    held->setMute(false);
    EXPECT_FLOAT_EQ(held->gain(), 0.3f);
    EXPECT_TRUE(held->play());
    EXPECT_TRUE(held->isPlaying());
    held->setEnabled(false);
    EXPECT_FALSE(held->isPlaying());
    // Disabling has stopped the sound, and a disabled source refuses to start again.
    EXPECT_FALSE(held->play());

    // Only the other source of the group is handed out while it is held.
    const ALuint a = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    const ALuint b = engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false);
    // The second effect takes over the one free source from the first, since the held one is out
    // of reach.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, held->sourceId());
    auto second = engine->soundSourceForSound(0, 0);
    ASSERT_NE(second, nullptr);
    // Both sources are now held, so there is none left to give out.
    EXPECT_EQ(engine->soundSourceForSound(0, 0), nullptr);
    // Destroying the sound source releases its lock, which makes the next request succeed.
    held.reset();
    EXPECT_NE(engine->soundSourceForSound(0, 0), nullptr);
}

TEST_F(CDSoundEngineTest, LoadBufferDecodesFilesAndFailsCleanly)
{
    TempTree tree;
    writeBytes(tree.path("ok.wav"), wavBytes(22050, 2, 22050));
    writeBytes(tree.path("bad.wav"), "not a sound");
    EXPECT_TRUE(engine->loadBuffer(5, tree.path("ok.wav")));
    // 22,050 frames at 22,050 per second last 1 second; the two channels do not change the length.
    EXPECT_FLOAT_EQ(engine->bufferDurationInSeconds(5), 1.0f);
    EXPECT_EQ(engine->bufferFrequencyInHertz(5), 22050);
    EXPECT_FALSE(engine->loadBuffer(6, tree.path("bad.wav")));
    EXPECT_EQ(engine->bufferState(6), CDSoundEngine::BUFFER_FAILED);
    EXPECT_FALSE(engine->loadBuffer(7, ""));
}

TEST(CDSoundEngineNoDevice, EnginesStayOffWithoutAnOutputDevice)
{
    // In this style GoogleTest runs the test binary again for the child instead of only forking,
    // which would inherit the OpenAL state of earlier tests. The environment change stays in the
    // child, and its exit code is 0 only if every check inside held.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A fresh process, so OpenAL reads the backend list for the first time.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
            auto engine = CDSoundEngine::create();
            std::vector<char> pcm(400, 0);
            bool ok = !engine->functioning() &&
                      !engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 400, 8000) &&
                      engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false) == kCDMuteCode;
            AudioTestDirector director;
            ok = ok && !e2d::experimental::AudioEngine::lazyInit() &&
                 e2d::experimental::AudioEngine::play2d("/no/device.wav") == -1;
            std::exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
