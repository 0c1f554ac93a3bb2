// The audio code's threads: decoding workers, streaming rotate threads, the
// asynchronous buffer loader and manager initialiser, the long-sound player.
// Run under ThreadSanitizer as well.
#include "audio/AudioEngine.h"
#include "audio/AudioEngineImpl.h"
#include "audio/AudioNotificationCenter.h"
#include "audio/AudioOutputDevice.h"
#include "audio/AudioPlayer.h"
#include "audio/AudioWorkerPool.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/LongSoundPlayer.h"
#include "audio/support/AudioTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using e2d::experimental::AudioEngine;
using e2d::experimental::AudioWorkerPool;
using State = e2d::experimental::AudioEngine::AudioState;
using namespace e2d::test;

namespace {

std::string threadTone(const TempTree& tree, const std::string& name, double seconds, int channels, int rate)
{
    const std::string path = tree.path(name);
    writeTone(path, ToneShape{rate, channels, long(seconds * rate), SF_FORMAT_WAV | SF_FORMAT_PCM_16});
    return path;
}

TEST(AudioWorkerPoolThreads, RunsTasksFromManyThreadsAndDropsQueuedOnesAtTheEnd)
{
    std::atomic<int> ran{0};
    {
        AudioWorkerPool pool(4);
        std::vector<std::thread> producers;
        for (int p = 0; p < 4; ++p)
            producers.emplace_back([&] {
                for (int i = 0; i < 100; ++i)
                    pool.addTask([&] { ran.fetch_add(1); });
            });
        for (auto& producer : producers)
            producer.join();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ran.load() < 400 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ran.load(), 400);

    std::atomic<int> late{0};
    std::atomic<bool> release{false};
    std::thread releaser;
    {
        AudioWorkerPool pool(1);
        pool.addTask([&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        for (int i = 0; i < 10; ++i)
            pool.addTask([&] { late.fetch_add(1); });
        // The only worker is busy until well after the pool starts going away.
        releaser = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            release = true;
        });
    }
    releaser.join();
    EXPECT_EQ(late.load(), 0);
}

class AudioEngineThreads : public ::testing::Test {
protected:
    void TearDown() override { AudioEngine::end(); }
    AudioTestDirector director;
    TempTree tree;
};

TEST_F(AudioEngineThreads, StopAndUncacheWhileCachesDecodeAndStreamsRotate)
{
    std::vector<std::string> paths;
    // The second file is uncached while it plays: long enough never to end first.
    for (int i = 0; i < 6; ++i)
        paths.push_back(
            threadTone(tree, "s" + std::to_string(i) + ".wav", i == 1 ? 3.0 : 0.2 + 0.05 * i, 1 + i % 2, 22050));
    const std::string streamed = threadTone(tree, "stream.wav", 3.0, 2, 96000);

    std::vector<int> finished;
    for (int round = 0; round < 3; ++round) {
        std::vector<int> ids;
        for (const std::string& path : paths)
            ids.push_back(AudioEngine::play2d(path));
        ids.push_back(AudioEngine::play2d(streamed, round == 1));
        for (int id : ids) {
            ASSERT_NE(id, -1);
            AudioEngine::setFinishCallback(id, [&](int done, const std::string&) { finished.push_back(done); });
        }
        // Stop some at once (their caches may still be decoding), let the rest run.
        AudioEngine::stop(ids[0]);
        AudioEngine::stop(ids.back());
        director.pumpFor(0.15);
        AudioEngine::uncache(paths[1]);
        director.pumpFor(0.1);
    }
    ASSERT_TRUE(director.pumpUntil([] { return AudioEngine::getPlayingAudioCount() == 0; }));
    // Stopped and uncached sounds never finish; the others finish once each.
    EXPECT_EQ(finished.size(), 3u * 4u);
    EXPECT_EQ(AudioEngine::getImpl()->freeSourceCount(), 24u);
}

// Streams whose refills stall and come back while the main thread pauses,
// resumes and seeks them: the rotate threads refill and restart sources
// that ran dry beside the main thread's calls, and every stream still ends
// (the looping one once stopped).
TEST_F(AudioEngineThreads, PauseResumeAndSeekWhileStreamsRunDry)
{
    const std::string streamed = threadTone(tree, "dry.wav", 1.5, 2, 96000);
    std::vector<int> ids;
    for (int i = 0; i < 3; ++i)
        ids.push_back(AudioEngine::play2d(streamed, i == 2));
    int finished = 0;
    for (int id : ids) {
        ASSERT_NE(id, -1);
        AudioEngine::setFinishCallback(id, [&](int, const std::string&) { ++finished; });
    }
    ASSERT_TRUE(director.pumpUntil([&] {
        for (int id : ids)
            if (AudioEngine::getState(id) != State::PLAYING)
                return false;
        return true;
    }));
    for (int round = 0; round < 6; ++round) {
        for (int id : ids)
            if (auto* player = AudioEngine::getImpl()->findPlayer(id))
                player->holdRefills(round % 2 == 0);
        director.pumpFor(0.1);
        for (int id : ids) {
            AudioEngine::pause(id);
            AudioEngine::setCurrentTime(id, 0.2f * static_cast<float>(round));
        }
        director.pumpFor(0.05);
        for (int id : ids)
            AudioEngine::resume(id);
    }
    for (int id : ids)
        if (auto* player = AudioEngine::getImpl()->findPlayer(id))
            player->holdRefills(false);
    AudioEngine::stop(ids[2]);
    ASSERT_TRUE(director.pumpUntil([] { return AudioEngine::getPlayingAudioCount() == 0; }));
    EXPECT_EQ(finished, 2) << "the two streams that do not loop play to their ends";
}

TEST_F(AudioEngineThreads, EndRightAfterPlayWaitsForQueuedAndRunningDecodes)
{
    for (int round = 0; round < 5; ++round) {
        for (int i = 0; i < 8; ++i)
            AudioEngine::play2d(threadTone(tree, "e" + std::to_string(round * 8 + i) + ".wav", 0.3, 2, 44100));
        AudioEngine::play2d(threadTone(tree, "big" + std::to_string(round) + ".wav", 3.0, 2, 96000));
        AudioEngine::end();
        EXPECT_EQ(AudioEngine::getImpl(), nullptr);
    }
    // Nothing of the ended engines lingers: a new one plays a sound through
    // to its end and has every source back.
    const std::string after = threadTone(tree, "after.wav", 0.2, 1, 22050);
    const int id = AudioEngine::play2d(after);
    ASSERT_NE(id, -1);
    int finishes = 0;
    AudioEngine::setFinishCallback(id, [&](int, const std::string& path) {
        EXPECT_EQ(path, after);
        ++finishes;
    });
    ASSERT_TRUE(director.pumpUntil([&] { return finishes == 1; }, 60.0));
    EXPECT_EQ(AudioEngine::getPlayingAudioCount(), 0);
    EXPECT_EQ(AudioEngine::getImpl()->freeSourceCount(), 24u);
}

TEST(CDSoundEngineThreads, AsynchronousLoadsReportProgressAndOneNotice)
{
    AudioTestDirector director;
    TempTree tree;
    auto engine = CDSoundEngine::create();
    std::atomic<int> notices{0};
    int owner = 0;
    e2d::AudioNotificationCenter::shared().addObserver(&owner, CDSoundEngine::kCDN_AsynchLoadComplete,
                                                       [&](const e2d::AudioNotification&) { notices.fetch_add(1); });
    std::vector<CDBufferLoadRequest> requests;
    for (int i = 0; i < 8; ++i) {
        const std::string path = tree.path("b" + std::to_string(i) + ".wav");
        writeBytes(path, wavBytes(8000, 1 + i % 2, 800));
        requests.emplace_back(70 + i, path); // ids past 64: the table grows on the loader thread
    }
    engine->loadBuffersAsynchronously(requests);
    // Meanwhile the main thread loads and plays.
    std::vector<char> pcm(1600, 0);
    for (int i = 0; i < 20; ++i) {
        engine->loadBufferFromData(i % 4, pcm.data(), AL_FORMAT_MONO16, 1600, 8000);
        engine->playSound(i % 4, 0, 1.0f, 0.0f, 1.0f, false);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (notices.load() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(notices.load(), 1);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(engine->validateBufferId(70 + i)) << i;

    engine->loadBuffersAsynchronously({});
    while (notices.load() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(notices.load(), 2);
    EXPECT_FLOAT_EQ(engine->asynchLoadProgress(), 1.0f);
    e2d::AudioNotificationCenter::shared().removeObserver(&owner);
}

// Without an output, the effects engine's loader thread and the main
// thread's sound calls ask for one at once: one look, one line, and both
// engines stay off.
TEST(AudioOutputDeviceThreads, AnAbsentOutputIsLookedForOnceWhicheverThreadAsks)
{
    AudioTestDirector director;
    TempTree tree;
    AudioEngine::end();
    e2d::AudioOutputDevice::reset();
    std::atomic<int> looks{0};
    // A look that takes its time, so the other thread asks meanwhile.
    e2d::AudioOutputDevice::setOpener([&looks]() -> ALCdevice* {
        looks.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return nullptr;
    });
    auto engine = CDSoundEngine::create();
    // The engine looked as it was made; the first look counted is the one
    // both threads ask for.
    e2d::AudioOutputDevice::reset();
    looks.store(0);
    LogCapture logCapture;
    std::atomic<int> notices{0};
    int owner = 0;
    e2d::AudioNotificationCenter::shared().addObserver(&owner, CDSoundEngine::kCDN_AsynchLoadComplete,
                                                       [&](const e2d::AudioNotification&) { notices.fetch_add(1); });
    std::vector<CDBufferLoadRequest> requests;
    const std::string sound = tree.path("b.wav");
    writeBytes(sound, wavBytes(8000, 1, 800));
    for (int i = 0; i < 16; ++i)
        requests.emplace_back(i, sound);
    engine->loadBuffersAsynchronously(requests);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(AudioEngine::play2d(sound), AudioEngine::INVALID_AUDIO_ID);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (notices.load() < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    e2d::AudioNotificationCenter::shared().removeObserver(&owner);
    logCapture.stop();
    e2d::AudioOutputDevice::setOpener(nullptr);
    e2d::AudioOutputDevice::reset();
    EXPECT_EQ(notices.load(), 1);
    EXPECT_EQ(looks.load(), 1);
    EXPECT_EQ(logCapture.count("no audio output device"), 1u);
    EXPECT_FALSE(engine->functioning());
}

TEST(CDAudioManagerThreads, AsynchronousInitialisationRacesTheMainThreadSafely)
{
    AudioTestDirector director;
    CDAudioManager::initAsynchronously(CDModeEffectsPlusMusic);
    CDAudioManager* fromMain = CDAudioManager::sharedManager();
    ASSERT_NE(fromMain, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CDAudioManager::sharedManagerState() != CDManagerInitialised && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // One manager, initialised, in the asked mode, with a working sound engine.
    EXPECT_EQ(CDAudioManager::sharedManagerState(), CDManagerInitialised);
    EXPECT_EQ(CDAudioManager::sharedManager(), fromMain);
    EXPECT_EQ(fromMain->mode(), CDModeEffectsPlusMusic);
    ASSERT_NE(fromMain->soundEngine(), nullptr);
    std::vector<char> pcm(1600, 0);
    EXPECT_TRUE(fromMain->soundEngine()->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 1600, 8000));
    EXPECT_TRUE(fromMain->soundEngine()->validateBufferId(0));
    CDAudioManager::end();
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
}

TEST(LongSoundPlayerThreads, SteeringWhileTheStreamRefills)
{
    AudioTestDirector director;
    TempTree tree;
    auto engine = CDSoundEngine::create(); // a current context for the player
    const std::string path = threadTone(tree, "long.wav", 1.0, 2, 44100);
    e2d::LongSoundPlayer player;
    ASSERT_TRUE(player.open(path));
    EXPECT_NEAR(player.duration(), 1.0, 1e-6);
    std::atomic<int> finished{0};
    player.setFinishCallback([&](bool) { finished.fetch_add(1); });
    player.setNumberOfLoops(1);
    ASSERT_TRUE(player.play());
    for (int i = 0; i < 10; ++i) {
        director.pumpFor(0.02);
        player.setVolume(0.1f * float(i));
        if (i == 3)
            player.pause();
        if (i == 5)
            player.play();
        if (i == 7)
            player.setCurrentTime(0.8);
    }
    // Played once more after the seek, then once again for the extra loop.
    ASSERT_TRUE(director.pumpUntil([&] { return finished.load() == 1; }));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_LT(player.currentTime(), 0.05);
}

} // namespace
