// A machine without a sound output: both engines find that out with one
// look, say it once and stay off, and look again only after a long pause;
// a file a sound call names is still named when it is missing.

#include "audio/AudioOutputDevice.h"
#include "audio/AudioEngine.h"
#include "audio/CDSoundEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "audio/support/AudioTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using e2d::AudioOutputDevice;
using e2d::experimental::AudioEngine;
using SimpleSound::SimpleAudioEngine;
using namespace e2d::test;

namespace {

// Replaces the clock and the opener of AudioOutputDevice: a test moves time through now, plugs the
// output in through present and counts the attempts to open it in looks.
class AudioOutputDeviceTest : public ::testing::Test {
protected:
    // Both engines are ended before the reset, so neither brings a state from an earlier test. The
    // log capture starts last and holds only lines written from the test body on.
    void SetUp() override
    {
        AudioEngine::end();
        SimpleAudioEngine::end();
        AudioOutputDevice::reset();
        AudioOutputDevice::setClock([this] { return now; });
        // Counts failed attempts too. A null result means no output; otherwise the default device
        // is opened for real.
        AudioOutputDevice::setOpener([this]() -> ALCdevice* {
            ++looks;
            return present ? alcOpenDevice(nullptr) : nullptr;
        });
        logCapture.emplace();
    }
    // The opener and clock lambdas capture this, so they are taken out before the fixture is
    // destroyed. The engines end first, while both are still installed.
    void TearDown() override
    {
        logCapture.reset();
        AudioEngine::end();
        SimpleAudioEngine::end();
        AudioOutputDevice::setOpener(nullptr);
        AudioOutputDevice::setClock(nullptr);
        AudioOutputDevice::reset();
    }

    AudioTestDirector director;
    TempTree tree;
    // Optional, so that the capture can begin at the end of SetUp and stop at the start of
    // TearDown instead of lasting as long as the fixture.
    std::optional<LogCapture> logCapture;
    double now = 1000.0;
    int looks = 0;
    bool present = false;
};

// Five rounds of eight calls move the clock by 40 seconds, well within the five minutes the
// message speaks of, so one look has to serve both engines.
TEST_F(AudioOutputDeviceTest, FortySoundCallsWithoutAnOutputLookOnceAndSayItOnce)
{
    const std::string sound = tree.path("beep.wav");
    writeBytes(sound, wavBytes(22050, 1, 2205));
    const std::string missing = tree.path("missing.wav");
    SimpleAudioEngine* simple = SimpleAudioEngine::getInstance();
    ASSERT_NE(simple, nullptr);
    // Eight calls of both engines, five times over, a second apart.
    const std::function<void()> calls[] = {
        [&] { EXPECT_EQ(AudioEngine::play2d(sound), AudioEngine::INVALID_AUDIO_ID); },
        [&] { EXPECT_EQ(AudioEngine::play2d(missing), AudioEngine::INVALID_AUDIO_ID); },
        [&] { AudioEngine::preload(sound); },
        [&] { EXPECT_EQ(simple->playEffect(sound.c_str()), kCDMuteCode); },
        [&] { simple->preloadEffect(sound.c_str()); },
        [&] { simple->playBackgroundMusic(sound.c_str()); },
        [&] { EXPECT_EQ(simple->playEffect(missing.c_str()), kCDMuteCode); },
        [&] { EXPECT_FALSE(AudioEngine::lazyInit()); },
    };
    for (int round = 0; round < 5; ++round) {
        for (const auto& call : calls) {
            call();
            now += 1.0;
        }
    }
    // Gives late callbacks and log lines time to arrive before anything is counted.
    director.pumpFor(0.1);
    EXPECT_EQ(looks, 1);
    const std::string absent = "Audio: no audio output device; sound stays off (looked for again at most every 5 "
                               "minutes, when a sound is asked for)";
    const std::string play = "AudioEngine::play2d: \"" + missing + "\" refused: no such file";
    const std::string effect = "SimpleAudioEngine::playEffect: \"" + missing + "\": no such file";
    // Eleven lines in all: the absent output once, then two per round for the missing file, one
    // from play2d and one from playEffect. Calls naming the existing file add none.
    std::vector<std::string> expected = {absent};
    for (int round = 0; round < 5; ++round) {
        expected.push_back(play);
        expected.push_back(effect);
    }
    std::vector<std::string> sorted = logCapture->lines();
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected);
    EXPECT_EQ(logCapture->line(0), absent);
}

TEST_F(AudioOutputDeviceTest, AnOutputIsLookedForAgainOnlyAfterTheLongPause)
{
    const std::string sound = tree.path("beep.wav");
    writeBytes(sound, wavBytes(22050, 1, 2205));
    SimpleAudioEngine* simple = SimpleAudioEngine::getInstance();
    ASSERT_NE(simple, nullptr);
    EXPECT_EQ(AudioEngine::play2d(sound), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(looks, 1);

    // Plugged in now: not looked for until the pause is over.
    present = true;
    // The first look was at 1000, so this is one second short of the pause; the 2.0 added later
    // goes one second past it.
    now += AudioOutputDevice::kLookAgainSeconds - 1.0;
    EXPECT_EQ(AudioEngine::play2d(sound), AudioEngine::INVALID_AUDIO_ID);
    EXPECT_EQ(simple->playEffect(sound.c_str()), kCDMuteCode);
    EXPECT_EQ(looks, 1);

    // Drops the message about the absent output, so that the comparison below sees only what
    // finding one logs.
    logCapture->clear();
    now += 2.0;
    const int id = AudioEngine::play2d(sound);
    EXPECT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    // The id of an effect that plays is below the mute code, which playEffect returned while there
    // was no output.
    EXPECT_LT(simple->playEffect(sound.c_str()), kCDMuteCode);
    // One failed look answered for both engines, but a successful one does not: each opens the
    // output itself, giving 1 + 2. The message is still logged once.
    EXPECT_EQ(looks, 3); // one for each engine
    EXPECT_EQ(logCapture->lines(), (std::vector<std::string>{"Audio: an audio output device was found; sound is on"}));
    EXPECT_FALSE(AudioOutputDevice::knownAbsent());
}

} // namespace
