#include "audio/AudioEngine.h"

#include "audio/AudioEngineImpl.h"
#include "audio/AudioPlayer.h"
#include "audio/support/AudioTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using e2d::experimental::AudioEngine;
using e2d::experimental::AudioProfile;
using State = e2d::experimental::AudioEngine::AudioState;
using namespace e2d::test;

namespace {

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AudioEngine::setMaxAudioInstance(24);
        AudioEngine::setEnabled(true);
        ASSERT_TRUE(AudioEngine::lazyInit());
        // Lengths of sound are measured on the output's clock.
        ASSERT_FALSE(std::isnan(outputSeconds())) << "the output has no clock";
    }
    void TearDown() override
    {
        AudioEngine::end();
        AudioEngine::setTimeSource(nullptr);
    }

    // A 16-bit mono 22,050 Hz tone of the given length.
    std::string tone(const std::string& name, double seconds, int channels = 1, int rate = 22050)
    {
        const std::string path = tree.path(name);
        EXPECT_TRUE(writeTone(path, ToneShape{rate, channels, long(seconds * rate), SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
        return path;
    }

    bool waitForState(int id, State state, double seconds = 10.0)
    {
        return director.pumpUntil([&] { return AudioEngine::getState(id) == state; }, seconds);
    }

    // Plays a 3 s stream (96 kHz stereo: 0.3 s are queued at a time) and
    // returns its id once it plays, -1 when it does not; its finish
    // callback sets the output's seconds from the play call to its end,
    // which hold all the sound it played.
    int playTimedStream(const std::string& name, double& secondsToFinish)
    {
        const std::string path = tone(name, 3.0, 2, 96000);
        const double calledAt = outputSeconds();
        const int id = AudioEngine::play2d(path);
        if (!waitForState(id, State::PLAYING) || !AudioEngine::getImpl()->findPlayer(id)->isStreaming())
            return -1;
        AudioEngine::setFinishCallback(id, [&secondsToFinish, calledAt](int, const std::string&) {
            secondsToFinish = outputSeconds() - calledAt;
        });
        return id;
    }

    AudioTestDirector director;
    TempTree tree;
};

TEST_F(AudioEngineTest, SoundsFinishInOrderWithTheirRecordGoneInsideTheCallback)
{
    const std::string shortPath = tone("short.wav", 0.1);
    const std::string longPath = tone("long.wav", 0.6);
    std::vector<std::string> calls;
    std::vector<State> statesInside;

    const int longId = AudioEngine::play2d(longPath);
    const int shortId = AudioEngine::play2d(shortPath);
    ASSERT_EQ(longId, 0);
    ASSERT_EQ(shortId, 1);
    EXPECT_EQ(AudioEngine::getState(longId), State::INITIALIZING);
    auto record = [&](int id, const std::string& path) {
        calls.push_back(std::to_string(id) + ":" + path);
        statesInside.push_back(AudioEngine::getState(id));
    };
    AudioEngine::setFinishCallback(longId, record);
    AudioEngine::setFinishCallback(shortId, record);

    ASSERT_TRUE(waitForState(shortId, State::PLAYING));
    ASSERT_TRUE(director.pumpUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, (std::vector<std::string>{"1:" + shortPath, "0:" + longPath}));
    EXPECT_EQ(statesInside, (std::vector<State>{State::ERROR, State::ERROR}));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    // Each finished player gave its source back.
    EXPECT_EQ(AudioEngine::getImpl()->freeSourceCount(), 24u);
    director.pumpFor(0.1);
    EXPECT_EQ(calls.size(), 2u);
}

TEST_F(AudioEngineTest, InstanceLimitCountsEveryRecordEvenPausedOnes)
{
    const std::string path = tone("loop.wav", 0.2);
    std::vector<int> ids;
    for (int i = 0; i < 24; ++i)
        ids.push_back(AudioEngine::play2d(path, true));
    for (int id : ids)
        ASSERT_NE(id, AudioEngine::INVALID_AUDIO_ID);
    ASSERT_TRUE(director.pumpUntil([&] {
        for (int id : ids)
            if (AudioEngine::getState(id) != State::PLAYING)
                return false;
        return true;
    }));
    AudioEngine::pauseAll();
    EXPECT_EQ(AudioEngine::getState(ids[5]), State::PAUSED);
    EXPECT_EQ(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);

    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(0));
    EXPECT_FALSE(AudioEngine::setMaxAudioInstance(25));
    EXPECT_EQ(AudioEngine::getMaxAudioInstance(), 24u);

    AudioEngine::stop(ids[0]);
    EXPECT_EQ(AudioEngine::getState(ids[0]), State::ERROR);
    EXPECT_NE(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
    AudioEngine::resumeAll();
    EXPECT_EQ(AudioEngine::getState(ids[5]), State::PLAYING);
}

TEST_F(AudioEngineTest, LowerInstanceLimitRefusesEarlier)
{
    const std::string path = tone("a.wav", 0.2);
    ASSERT_TRUE(AudioEngine::setMaxAudioInstance(2));
    EXPECT_NE(AudioEngine::play2d(path), -1);
    EXPECT_NE(AudioEngine::play2d(path), -1);
    EXPECT_EQ(AudioEngine::play2d(path), -1);
}

TEST_F(AudioEngineTest, ProfileLimitsInstancesAndDelay)
{
    const std::string path = tone("p.wav", 0.2);
    double clock = 100.0;
    AudioEngine::setTimeSource([&] { return clock; });

    AudioProfile twoAtOnce;
    twoAtOnce.name = "two";
    twoAtOnce.maxInstances = 2;
    const int first = AudioEngine::play2d(path, true, 1.0f, &twoAtOnce);
    ASSERT_NE(first, -1);
    ASSERT_NE(AudioEngine::play2d(path, true, 1.0f, &twoAtOnce), -1);
    EXPECT_EQ(AudioEngine::play2d(path, true, 1.0f, &twoAtOnce), -1);
    AudioEngine::stop(first);
    EXPECT_NE(AudioEngine::play2d(path, true, 1.0f, &twoAtOnce), -1);
    ASSERT_NE(AudioEngine::getProfile("two"), nullptr);
    EXPECT_EQ(AudioEngine::getProfile("two")->maxInstances, 2u);

    // The profile table outlives the engine, and so a run of this test
    // before: a name of this run's own was never played.
    static int runs = 0;
    AudioProfile spaced;
    spaced.name = "spaced" + std::to_string(++runs);
    spaced.minDelay = 0.5;
    EXPECT_NE(AudioEngine::play2d(path, false, 1.0f, &spaced), -1); // never played: no delay rule
    clock += 0.3;
    EXPECT_EQ(AudioEngine::play2d(path, false, 1.0f, &spaced), -1);
    clock += 0.3;
    EXPECT_NE(AudioEngine::play2d(path, false, 1.0f, &spaced), -1);

    AudioProfile tiny;
    tiny.name = "tiny";
    tiny.minDelay = 0.0001;
    EXPECT_NE(AudioEngine::play2d(path, false, 1.0f, &tiny), -1);
    EXPECT_NE(AudioEngine::play2d(path, false, 1.0f, &tiny), -1);

    // The default profile's own pointer uses the default state; another
    // profile of the same name replaces the stored one.
    AudioProfile* defaultProfile = AudioEngine::getDefaultProfile();
    ASSERT_NE(defaultProfile, nullptr);
    const int viaDefault = AudioEngine::play2d(path, false, 1.0f, defaultProfile);
    EXPECT_EQ(AudioEngine::getProfile(viaDefault), defaultProfile);
    AudioProfile replacement = twoAtOnce;
    replacement.maxInstances = 5;
    EXPECT_NE(AudioEngine::play2d(path, false, 1.0f, &replacement), -1);
    EXPECT_EQ(AudioEngine::getProfile("two")->maxInstances, 5u);
}

TEST_F(AudioEngineTest, VolumeLoopPauseResumeStopTable)
{
    const std::string path = tone("v.wav", 0.3);
    const int id = AudioEngine::play2d(path, false, 1.7f);
    ASSERT_NE(id, -1);
    EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), 1.0f);

    // Still initializing: nothing that needs a started player answers yet.
    EXPECT_EQ(AudioEngine::getDuration(id), AudioEngine::TIME_UNKNOWN);
    EXPECT_EQ(AudioEngine::getCurrentTime(id), 0.0f);
    EXPECT_FALSE(AudioEngine::setCurrentTime(id, 0.1f));
    AudioEngine::pause(id);
    EXPECT_EQ(AudioEngine::getState(id), State::INITIALIZING);

    ASSERT_TRUE(waitForState(id, State::PLAYING));
    EXPECT_NEAR(AudioEngine::getDuration(id), 0.3f, 1e-4);

    struct Step {
        const char* what;
        std::function<void()> action;
        State state;
        float volume;
        bool loop;
    };
    const std::vector<Step> steps = {
        {"volume -0.2", [&] { AudioEngine::setVolume(id, -0.2f); }, State::PLAYING, 0.0f, false},
        {"volume 0.5", [&] { AudioEngine::setVolume(id, 0.5f); }, State::PLAYING, 0.5f, false},
        {"loop on", [&] { AudioEngine::setLoop(id, true); }, State::PLAYING, 0.5f, true},
        {"pause", [&] { AudioEngine::pause(id); }, State::PAUSED, 0.5f, true},
        {"pause again", [&] { AudioEngine::pause(id); }, State::PAUSED, 0.5f, true},
        {"resume", [&] { AudioEngine::resume(id); }, State::PLAYING, 0.5f, true},
        {"resume again", [&] { AudioEngine::resume(id); }, State::PLAYING, 0.5f, true},
    };
    for (const Step& step : steps) {
        step.action();
        EXPECT_EQ(AudioEngine::getState(id), step.state) << step.what;
        EXPECT_FLOAT_EQ(AudioEngine::getVolume(id), step.volume) << step.what;
        EXPECT_EQ(AudioEngine::isLoop(id), step.loop) << step.what;
    }
    // Looping now: its time runs back to the start and it plays on.
    float highest = 0.0f;
    EXPECT_TRUE(director.pumpUntil([&] {
        const float time = AudioEngine::getCurrentTime(id);
        highest = std::max(highest, time);
        return highest > 0.15f && time < highest - 0.1f;
    })) << "highest "
        << highest;
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_TRUE(AudioEngine::setCurrentTime(id, 0.1f));

    bool finished = false;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    AudioEngine::stop(id);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    EXPECT_FALSE(AudioEngine::isLoop(id));
    EXPECT_EQ(AudioEngine::getVolume(id), 0.0f);
    director.pumpFor(0.1);
    EXPECT_FALSE(finished);
}

TEST_F(AudioEngineTest, PreloadThenPlayAndLoadResults)
{
    const std::string path = tone("pre.wav", 0.2);
    writeBytes(tree.path("bad.wav"), "RIFF nonsense");
    std::vector<std::string> results;
    AudioEngine::preload(path, [&](bool ok) { results.push_back(ok ? "good" : "good failed"); });
    AudioEngine::preload(tree.path("bad.wav"), [&](bool ok) { results.push_back(ok ? "bad loaded" : "bad"); });
    AudioEngine::preload(tree.path("missing.wav"), [&](bool ok) { results.push_back(ok ? "?" : "missing"); });
    const std::string three = tree.path("three.wav");
    ASSERT_TRUE(writeTone(three, ToneShape{22050, 3, 2205, SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
    AudioEngine::preload(three, [&](bool ok) { results.push_back(ok ? "three loaded" : "three"); });
    // A missing file answers at once; a decode that already finished may too.
    EXPECT_NE(std::find(results.begin(), results.end(), "missing"), results.end());
    ASSERT_TRUE(director.pumpUntil([&] { return results.size() == 4; }));
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<std::string>{"bad", "good", "missing", "three"}));

    // A ready cache starts the player at once, and a late load callback runs at once.
    const int id = AudioEngine::play2d(path);
    ASSERT_NE(id, -1);
    ASSERT_TRUE(waitForState(id, State::PLAYING));
    bool late = false;
    AudioEngine::preload(path, [&](bool ok) { late = ok; });
    EXPECT_TRUE(late);

    AudioEngine::setEnabled(false);
    EXPECT_EQ(AudioEngine::getState(id), State::ERROR);
    bool disabled = true;
    AudioEngine::preload(path, [&](bool ok) { disabled = ok; });
    EXPECT_FALSE(disabled);
    AudioEngine::preload(path);
    EXPECT_EQ(AudioEngine::play2d(path), -1);
}

// A file that does not decode is named once, by the sound file with its
// reason, and nothing after it; its id goes without a finish callback.
TEST_F(AudioEngineTest, AFileThatFailsToDecodeIsDroppedWithoutFinishCallback)
{
    LogCapture logCapture;
    writeBytes(tree.path("broken.wav"), std::string(300, 'x'));
    ::testing::internal::CaptureStdout();
    const int id = AudioEngine::play2d(tree.path("broken.wav"));
    bool finished = false;
    if (id != -1)
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) { finished = true; });
    const bool dropped = waitForState(id, State::ERROR);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    logCapture.stop();
    const std::vector<std::string> logged = logCapture.lines();
    ASSERT_NE(id, -1);
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(finished);
    EXPECT_EQ(AudioEngine::getImpl()->freeSourceCount(), 24u);
    ASSERT_EQ(logged.size(), 1u) << ::testing::PrintToString(logged);
    EXPECT_EQ(logged[0].rfind("SoundFile: refused " + tree.path("broken.wav") + ": ", 0), 0u) << logged[0];
    // Nothing printed beside the log.
    EXPECT_EQ(printed, logged[0] + "\n");
}

// A file a sound cannot be read from, whatever it is, is refused at once in
// one line naming the call, the file and why: play2d answers the invalid id
// and a preload fails, and no decoder ever sees it.
TEST_F(AudioEngineTest, AFileThatIsNoSoundFileIsNamedInOneLinePerCall)
{
    tree.makeDir("sfx/folder.ogg");
    ASSERT_EQ(::mkfifo(tree.path("sfx/fifo.ogg").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.ogg", tree.path("sfx/link.ogg").c_str()), 0);
    const struct {
        const char* file;
        std::string why;
    } kinds[] = {
        {"sfx/absent.ogg", "no such file"},
        {"sfx/fifo.ogg", "not a regular file (a FIFO)"},
        {"sfx/folder.ogg", "not a regular file (a folder)"},
        {"sfx/link.ogg", "a broken link (to 'gone.ogg', which does not exist)"},
    };
    LogCapture logCapture;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        const std::string path = tree.path(kind.file);
        logCapture.clear();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(AudioEngine::play2d(path), AudioEngine::INVALID_AUDIO_ID);
        EXPECT_EQ(AudioEngine::play2d(path, true, 0.5f), AudioEngine::INVALID_AUDIO_ID);
        int loaded = -1;
        AudioEngine::preload(path, [&](bool ok) { loaded = ok; });
        director.pumpFor(0.2);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(loaded, 0);
        const std::string play = "AudioEngine::play2d: \"" + path + "\" refused: " + kind.why;
        const std::string preload = "AudioEngine::preload: \"" + path + "\" refused: " + kind.why;
        EXPECT_EQ(logCapture.lines(), (std::vector<std::string>{play, play, preload}));
        // Nothing printed beside the log.
        EXPECT_EQ(printed, play + "\n" + play + "\n" + preload + "\n");
        EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    }
}

TEST_F(AudioEngineTest, UncacheWhilePlayingStopsWithoutCallbackAndPlaysAgainLater)
{
    const std::string path = tone("u.wav", 3.0);
    const int first = AudioEngine::play2d(path);
    const int second = AudioEngine::play2d(path);
    bool finished = false;
    AudioEngine::setFinishCallback(first, [&](int, const std::string&) { finished = true; });
    ASSERT_TRUE(waitForState(second, State::PLAYING));
    AudioEngine::uncache(path);
    EXPECT_EQ(AudioEngine::getState(first), State::ERROR);
    EXPECT_EQ(AudioEngine::getState(second), State::ERROR);
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    director.pumpFor(0.1);
    EXPECT_FALSE(finished);

    const int again = AudioEngine::play2d(path);
    EXPECT_TRUE(waitForState(again, State::PLAYING));
    // A path never played still reaches the implementation harmlessly.
    AudioEngine::uncache(tree.path("never.wav"));
    AudioEngine::uncacheAll();
    EXPECT_EQ(AudioEngine::getState(again), State::ERROR);
}

TEST_F(AudioEngineTest, StreamedFileCutsAtSixSecondsAndAStreamPlaysToItsEnd)
{
    // 16-bit stereo at 44,100 Hz: 5.9 s fits in 1 MiB, 6 s does not.
    const std::string whole = tone("five_nine.wav", 5.9, 2, 44100);
    const std::string streamed = tone("six.wav", 6.0, 2, 44100);
    const int wholeId = AudioEngine::play2d(whole);
    const int streamId = AudioEngine::play2d(streamed);
    ASSERT_TRUE(waitForState(wholeId, State::PLAYING));
    ASSERT_TRUE(waitForState(streamId, State::PLAYING));
    auto* impl = AudioEngine::getImpl();
    EXPECT_FALSE(impl->findPlayer(wholeId)->isStreaming());
    EXPECT_TRUE(impl->findPlayer(streamId)->isStreaming());
    EXPECT_NEAR(AudioEngine::getDuration(streamId), 6.0f, 1e-4);
    EXPECT_FALSE(AudioEngine::setCurrentTime(streamId, -1.0f));
    EXPECT_FALSE(AudioEngine::setCurrentTime(streamId, 6.0f));
    EXPECT_TRUE(AudioEngine::setCurrentTime(streamId, 5.5f));
    AudioEngine::stop(wholeId);

    // After the seek half a second is left: the stream refills from there and
    // plays it all before it is reported finished.
    const double seekedAt = outputSeconds();
    const auto* player = impl->findPlayer(streamId);
    std::vector<int> done;
    float timeAtFinish = 0.0f;
    double secondsToFinish = 0.0;
    AudioEngine::setFinishCallback(streamId, [&](int id, const std::string&) {
        done.push_back(id);
        timeAtFinish = player->getTime();
        secondsToFinish = outputSeconds() - seekedAt;
    });
    ASSERT_TRUE(director.pumpUntil([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int>{streamId});
    EXPECT_NEAR(timeAtFinish, 6.0f, 0.05f);
    EXPECT_GE(secondsToFinish, 0.5);
}

TEST_F(AudioEngineTest, AStreamThatRunsDryPlaysOnToItsEnd)
{
    double secondsToFinish = 0.0;
    const int id = playTimedStream("dry.wav", secondsToFinish);
    ASSERT_GE(id, 0);
    auto* player = AudioEngine::getImpl()->findPlayer(id);
    // A stalled disk: the queue runs dry and the source stops.
    player->holdRefills(true);
    director.pumpFor(0.6);
    player = AudioEngine::getImpl()->findPlayer(id);
    ASSERT_NE(player, nullptr) << "the stream was dropped when it ran dry";
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    EXPECT_FALSE(player->hasStreamEnded());
    EXPECT_EQ(secondsToFinish, 0.0);
    player->holdRefills(false);
    ASSERT_TRUE(director.pumpUntil([&] { return secondsToFinish > 0.0; }));
    // Every second of the file was played, besides the stall.
    EXPECT_GE(secondsToFinish, 3.0);
}

// The update reads whether a stream is over while the rotate thread may be
// restarting its dry source with the file's last buffers: the finish must
// come once those have played, never while they play.
TEST_F(AudioEngineTest, AStreamRestartedWithItsLastBuffersFinishesOnlyWhenTheyHavePlayed)
{
    double secondsToFinish = 0.0;
    const int id = playTimedStream("last-buffers.wav", secondsToFinish);
    ASSERT_GE(id, 0);
    auto* player = AudioEngine::getImpl()->findPlayer(id);
    // After the seek 14,401 frames are left: two buffers, the second one
    // short. The refills stall (once a refill under way has ended, so the
    // queue holds only sound from before the seek), the three queued
    // buffers play out and the source stops.
    player->holdRefills(true);
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 2.85f));
    auto sourceValue = [player](ALenum what) {
        ALint value = -1;
        alGetSourcei(player->getSource(), what, &value);
        return value;
    };
    ASSERT_TRUE(director.pumpUntil([&] { return sourceValue(AL_SOURCE_STATE) == AL_STOPPED; }));
    EXPECT_EQ(secondsToFinish, 0.0);
    // Inside the update's check, the disk comes back: in one pass the
    // thread refills the last two buffers, starts the source and marks the
    // file read to its end. The output stands still meanwhile, so however
    // slowly the threads run, the source is seen as that pass left it.
    double releasedAt = 0.0;
    bool released = false;
    bool outputHeld = false;
    bool endedInProbe = false;
    ALint stateAtEnd = -1, queuedAtEnd = -1, processedAtEnd = -1, offsetAtEnd = -1;
    player->setEndCheckProbe([&] {
        if (released)
            return;
        released = true;
        outputHeld = holdOutput(true);
        releasedAt = outputSeconds();
        player->holdRefills(false);
        player->wakeupRotateThread();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!player->hasStreamEnded() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        endedInProbe = player->hasStreamEnded();
        stateAtEnd = sourceValue(AL_SOURCE_STATE);
        queuedAtEnd = sourceValue(AL_BUFFERS_QUEUED);
        processedAtEnd = sourceValue(AL_BUFFERS_PROCESSED);
        offsetAtEnd = sourceValue(AL_SAMPLE_OFFSET);
        holdOutput(false);
    });
    ALint stateAtFinish = 0;
    bool finished = false;
    double secondsAfterRelease = 0.0;
    AudioEngine::setFinishCallback(id, [&](int, const std::string&) {
        alGetSourcei(player->getSource(), AL_SOURCE_STATE, &stateAtFinish);
        secondsAfterRelease = outputSeconds() - releasedAt;
        finished = true;
    });
    ASSERT_TRUE(director.pumpUntil([&] { return finished; }));
    ASSERT_TRUE(released);
    ASSERT_TRUE(outputHeld);
    // Once the file was read to its end, the source plays the last two
    // buffers from their start, and nothing else.
    ASSERT_TRUE(endedInProbe);
    EXPECT_EQ(stateAtEnd, AL_PLAYING) << "not restarted";
    EXPECT_EQ(queuedAtEnd, 2) << "buffers dropped or played ones kept";
    EXPECT_EQ(processedAtEnd, 0);
    EXPECT_EQ(offsetAtEnd, 0);
    EXPECT_EQ(stateAtFinish, AL_STOPPED) << "finished while its last buffers played";
    // The output mixed all the 0.15 s of the two buffers before the finish.
    EXPECT_GE(secondsAfterRelease, 0.145) << "the last buffers were cut";
}

TEST_F(AudioEngineTest, AStreamPausedWhileDryWaitsForItsResume)
{
    double secondsToFinish = 0.0;
    const int id = playTimedStream("dry-paused.wav", secondsToFinish);
    ASSERT_GE(id, 0);
    AudioEngine::getImpl()->findPlayer(id)->holdRefills(true);
    director.pumpFor(0.6);
    AudioEngine::pause(id);
    const double pausedAt = outputSeconds();
    auto* player = AudioEngine::getImpl()->findPlayer(id);
    ASSERT_NE(player, nullptr);
    player->holdRefills(false);
    // Refilled while paused, but not played, for a second of the output.
    ASSERT_TRUE(director.pumpUntil([&] { return outputSeconds() >= pausedAt + 1.0; }));
    EXPECT_EQ(AudioEngine::getState(id), State::PAUSED);
    EXPECT_EQ(secondsToFinish, 0.0);
    AudioEngine::resume(id);
    ASSERT_TRUE(director.pumpUntil([&] { return secondsToFinish > 0.0; }));
    // The whole file, besides the stall and the second of pause.
    EXPECT_GE(secondsToFinish, 4.0);
}

TEST_F(AudioEngineTest, LoopingStreamWrapsItsTime)
{
    // 96 kHz stereo streams from 2.8 s on; a short one keeps the test quick.
    const std::string path = tone("wrap.wav", 3.0, 2, 96000);
    const int id = AudioEngine::play2d(path, true);
    ASSERT_TRUE(waitForState(id, State::PLAYING));
    ASSERT_TRUE(AudioEngine::getImpl()->findPlayer(id)->isStreaming());
    ASSERT_TRUE(AudioEngine::setCurrentTime(id, 2.7f));
    // Running dry on the way stops nothing: the loop plays on.
    AudioEngine::getImpl()->findPlayer(id)->holdRefills(true);
    director.pumpFor(0.5);
    auto* player = AudioEngine::getImpl()->findPlayer(id);
    ASSERT_NE(player, nullptr) << "the stream was dropped when it ran dry";
    player->holdRefills(false);
    float highest = 0.0f;
    bool wrapped = director.pumpUntil([&] {
        float time = AudioEngine::getCurrentTime(id);
        if (time > highest)
            highest = time;
        return highest > 2.7f && time < 1.0f;
    });
    EXPECT_TRUE(wrapped) << "highest " << highest;
    EXPECT_EQ(AudioEngine::getState(id), State::PLAYING);
    // The time above moves with the refills; the source itself must play:
    // its position moves between two reads.
    player = AudioEngine::getImpl()->findPlayer(id);
    ASSERT_NE(player, nullptr);
    auto position = [player] {
        ALint state = 0, processed = 0, offset = 0;
        alGetSourcei(player->getSource(), AL_SOURCE_STATE, &state);
        alGetSourcei(player->getSource(), AL_BUFFERS_PROCESSED, &processed);
        alGetSourcei(player->getSource(), AL_SAMPLE_OFFSET, &offset);
        return std::make_pair(state, std::make_pair(processed, offset));
    };
    const auto before = position();
    EXPECT_TRUE(director.pumpUntil([&] { return position().second != before.second; }))
        << "the looping stream does not play after it ran dry";
    EXPECT_EQ(position().first, AL_PLAYING);
}

TEST_F(AudioEngineTest, EndWhileSoundsPlayLeavesNothingBehind)
{
    const std::string path = tone("e.wav", 0.5);
    const std::string streamed = tone("es.wav", 3.0, 2, 96000);
    const int id = AudioEngine::play2d(path);
    AudioEngine::play2d(streamed);
    ASSERT_TRUE(waitForState(id, State::PLAYING));
    AudioEngine::end();
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    // A new implementation counts ids from 0 again.
    EXPECT_EQ(AudioEngine::play2d(path), 0);
}

} // namespace
