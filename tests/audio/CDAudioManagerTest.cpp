/*
 * Drives the process-wide audio manager and checks session categories, background music, buffer
 * ids, interruptions, resigning and muting. Tests change the shared session or post notifications,
 * then look at the manager, the session and the current OpenAL context. Music completion and
 * activation retries need time to pass, so those tests pump the director or step its scheduler by
 * hand. A test that needs a given mode configures it before asking for the manager, and the
 * fixture ends the manager afterwards so that the next test starts afresh.
 */
#include "audio/CDAudioManager.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/AudioSession.h"
#include "audio/CDBufferManager.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/support/AudioTestSupport.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <AL/alc.h>

using namespace e2d::test;
using e2d::AudioSession;

namespace {

// TearDown runs before the members are destroyed, so the manager is ended while the director and
// the temporary files still exist.
class CDAudioManagerTest : public ::testing::Test {
protected:
    // The session outlives each test, so settings such as other audio playing or pending
    // activation failures would otherwise carry over.
    void SetUp() override { AudioSession::shared().reset(); }
    void TearDown() override
    {
        CDAudioManager::end();
        // The configured mode outlives end by design: put back what a
        // process that never configured gets, for the tests that follow.
        CDAudioManager::configure(CDModeMusicIfNoOtherAudio);
        AudioSession::shared().reset();
    }
    std::string tone(const std::string& name, double seconds)
    {
        const std::string path = tree.path(name);
        // The frame count is length times rate, cut to a whole number: 0.5 seconds gives 11025
        // frames. A failed write fails the test but the path is still returned.
        EXPECT_TRUE(writeTone(path, ToneShape{22050, 1, long(seconds * 22050), SF_FORMAT_WAV | SF_FORMAT_PCM_16}));
        return path;
    }
    // Callers check the manager as soon as this returns, so they rely on the notification being
    // handled within post.
    void interruption(int type)
    {
        e2d::AudioNotification notification;
        notification.name = CDAudioManager::kInterruptionNotification;
        notification.hasUserInfo = true;
        notification.interruptionType = type;
        e2d::AudioNotificationCenter::shared().post(notification);
    }
    AudioTestDirector director;
    TempTree tree;
};

TEST_F(CDAudioManagerTest, ModesChooseCategoryAndMusic)
{
    struct Case {
        int mode;
        bool otherAudio;
        const char* category;
        bool music;
    };
    // Mode 2 is listed twice because its answer depends on other audio: solo ambient with music
    // when nothing else plays, ambient without music when something does. Mode 7 expects the same
    // as mode 0.
    const Case cases[] = {
        {0, false, CDAudioManager::kCategoryAmbient, false},
        {1, true, CDAudioManager::kCategorySoloAmbient, true},
        {2, false, CDAudioManager::kCategorySoloAmbient, true},
        {2, true, CDAudioManager::kCategoryAmbient, false},
        {3, true, CDAudioManager::kCategoryPlayback, true},
        {4, false, CDAudioManager::kCategoryPlayAndRecord, true},
        {7, true, CDAudioManager::kCategoryAmbient, false},
    };
    CDAudioManager* manager = CDAudioManager::sharedManager();
    EXPECT_EQ(CDAudioManager::sharedManagerState(), CDManagerInitialised);
    for (const Case& c : cases) {
        // This has to be in place before setMode, since the outcome of mode 2 depends on it.
        AudioSession::shared().setOtherAudioPlaying(c.otherAudio);
        manager->setMode(c.mode);
        EXPECT_EQ(manager->audioSessionCategory(), c.category) << c.mode;
        // The manager's own answer could be right without the session having been told, so both
        // are checked.
        EXPECT_EQ(AudioSession::shared().category(), c.category) << c.mode;
        EXPECT_EQ(manager->willPlayBackgroundMusic(), c.music) << c.mode;
    }
}

TEST_F(CDAudioManagerTest, MusicPlaysOnceOrLoopsAndTellsItsListener)
{
    CDAudioManager::configure(CDModeEffectsPlusMusic);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string path = tone("music.wav", 0.2);
    int finished = 0;
    manager->setBackgroundMusicCompletionListener([&] { ++finished; });

    manager->playBackgroundMusic(path, false);
    // A count of 0 means one pass and -1, further down, means looping without end.
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), 0);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // Completion is noticed while the director runs, so the test pumps until the listener has
    // counted one finish.
    ASSERT_TRUE(director.pumpUntil([&] { return finished == 1; }));
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    manager->playBackgroundMusic(path, true);
    EXPECT_EQ(manager->backgroundMusic()->numberOfLoops(), -1);
    // Half a second covers the 0.2 second tone more than twice, so music that did not loop would
    // have ended by now. The count staying at 1 shows that wrapping round is not reported as a
    // finish.
    director.pumpFor(0.5);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_EQ(finished, 1);
}

TEST_F(CDAudioManagerTest, LoadingTheSameFileAgainRestartsItEvenWhenPaused)
{
    CDAudioManager::configure(CDModeEffectsPlusMusic);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string path = tone("again.wav", 2.0);
    manager->playBackgroundMusic(path, false);
    auto* player = manager->backgroundMusic()->audioSourcePlayer();
    // The position must pass 0.5 before the pause, because the last check uses the same mark to
    // tell a restart from a resume. The 2 second tone leaves ample time before it could end by
    // itself.
    ASSERT_TRUE(director.pumpUntil([&] { return player->currentTime() > 0.5; }));
    manager->pauseBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    EXPECT_GT(player->currentTime(), 0.5);
    // Preloading the file that is already loaded is not silent: it lifts the pause and plays from
    // the start.
    manager->preloadBackgroundMusic(path);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    // The player is fetched again instead of using the pointer from above, which loading may have
    // replaced.
    EXPECT_LT(manager->backgroundMusic()->audioSourcePlayer()->currentTime(), 0.5);
}

TEST_F(CDAudioManagerTest, OtherAudioKeepsMusicSilent)
{
    // Set before the manager is asked for, because the default mode lets music play only if no
    // other audio does.
    AudioSession::shared().setOtherAudioPlaying(true);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string path = tone("quiet.wav", 0.5);
    manager->playBackgroundMusic(path, true);
    EXPECT_EQ(manager->backgroundMusic()->state(), 1);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    manager->pauseBackgroundMusic();
    // Pausing and resuming must not become a way round the silence.
    manager->resumeBackgroundMusic();
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // A file the player can not open leaves a loaded source without a player.
    manager->playBackgroundMusic(tree.path("missing.wav"), false);
    // Users of audioSourcePlayer have to expect null here, and the playing query below must answer
    // false without a player.
    EXPECT_EQ(manager->backgroundMusic()->audioSourcePlayer(), nullptr);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, BufferIdsAreReusedLastGivenBackFirst)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    CDBufferManager buffers(manager->soundEngine());
    writeBytes(tree.path("bad.wav"), "no sound here");
    std::vector<std::string> files;
    for (int i = 0; i < 6; ++i) {
        files.push_back(tree.path("e" + std::to_string(i) + ".wav"));
        writeBytes(files.back(), wavBytes(8000, 1, 80));
    }
    // With false as second argument the file is only looked up, so an unknown one gives -1 and
    // uses up no id.
    EXPECT_EQ(buffers.bufferForFile(files[0], false), -1);
    EXPECT_EQ(buffers.bufferForFile(tree.path("bad.wav"), true), -1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(buffers.bufferForFile(files[size_t(i)], true), i); // id 0 reused after the failure
    // A file that is already loaded keeps its id instead of taking a new one.
    EXPECT_EQ(buffers.bufferForFile(files[2], true), 2);
    buffers.releaseBufferForFile(files[3]);
    buffers.releaseBufferForFile(files[5]);
    // A path that was never loaded has no id to give back, so this must not disturb the order
    // checked below.
    buffers.releaseBufferForFile(tree.path("never.wav"));
    const std::string a = tree.path("a.wav"), b = tree.path("b.wav");
    writeBytes(a, wavBytes(8000, 1, 80));
    writeBytes(b, wavBytes(8000, 1, 80));
    // Ids 3 and then 5 were given back, so 5 goes out first and 3 second, both ahead of the unused
    // id 6.
    EXPECT_EQ(buffers.bufferForFile(a, true), 5);
    EXPECT_EQ(buffers.bufferForFile(b, true), 3);
}

TEST_F(CDAudioManagerTest, InterruptionsDetachAndRestoreTheContext)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    ALCcontext* context = manager->soundEngine()->openALContext();
    ASSERT_NE(context, nullptr);
    interruption(CDAudioManager::kInterruptionEnded); // no interruption began: nothing
    EXPECT_EQ(alcGetCurrentContext(), context);

    interruption(CDAudioManager::kInterruptionBegan);
    EXPECT_TRUE(manager->interrupted());
    // While interrupted no context is current, so OpenAL calls have nothing to act on.
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    EXPECT_FALSE(AudioSession::shared().isActive());

    // The session refuses three times; retries run on the scheduler.
    AudioSession::shared().setActivationFailures(3);
    interruption(CDAudioManager::kInterruptionEnded);
    // The interruption counts as over at once, although the context stays detached until the
    // session can be activated.
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // The first tick only starts the timer; once active, later ticks add nothing.
    for (int i = 0; i < 6; ++i)
        director.getScheduler()->update(0.5f);
    // The notification makes one attempt that fails, two retries fail and the third succeeds: 1 +
    // 3 = 4.
    EXPECT_EQ(AudioSession::shared().activationAttempts(), 4);
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(manager->audioSessionActive());

    // A session that never comes back: the context returns after ten retries.
    interruption(CDAudioManager::kInterruptionBegan);
    AudioSession::shared().setActivationFailures(100);
    interruption(CDAudioManager::kInterruptionEnded);
    // One tick starts the timer, ten serve the retries and one is left over to show that no
    // further attempt follows.
    for (int i = 0; i < 12; ++i)
        director.getScheduler()->update(0.5f);
    // The four attempts of the first round are not part of this count.
    EXPECT_EQ(AudioSession::shared().activationAttempts(), 1 + CDAudioManager::kActivationRetries);
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(CDAudioManagerTest, AnEffectWithoutContextAsksForItBack)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    std::vector<char> pcm(800, 0);
    auto engine = manager->soundEngine();
    ASSERT_TRUE(engine->loadBufferFromData(0, pcm.data(), AL_FORMAT_MONO16, 800, 8000));
    interruption(CDAudioManager::kInterruptionBegan);
    // This play fails for want of a context, but the attempt makes the manager end the
    // interruption and restore the context, so the same call works the second time.
    EXPECT_EQ(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDNoSourceCode);
    EXPECT_FALSE(manager->interrupted());
    EXPECT_EQ(alcGetCurrentContext(), engine->openALContext());
    // Source ids lie below the mute code and the no-source code lies above it, so this one
    // comparison rules out both refusals.
    EXPECT_LT(engine->playSound(0, 0, 1.0f, 0.0f, 1.0f, false), kCDMuteCode);
}

TEST_F(CDAudioManagerTest, ResignBehavioursPauseOrStopTheChannels)
{
    CDAudioManager::configure(CDModeEffectsPlusMusic);
    CDAudioManager* manager = CDAudioManager::sharedManager();
    const std::string path = tone("bg.wav", 1.0);
    manager->playBackgroundMusic(path, true);
    auto& center = e2d::AudioNotificationCenter::shared();

    center.post(CDAudioManager::kWillResignActive); // not observed yet
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());

    // From here on the manager reacts to the resign and become-active notifications by itself.
    manager->setResignBehavior(CDResignPausePlaying, true);
    center.post(CDAudioManager::kWillResignActive);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
    // The pause is flagged as the system's, and the flag clears when becoming active resumes the
    // music.
    EXPECT_TRUE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(AudioSession::shared().category(), CDAudioManager::kCategoryAmbient);
    center.post(CDAudioManager::kDidBecomeActive);
    EXPECT_TRUE(manager->isBackgroundMusicPlaying());
    EXPECT_FALSE(manager->backgroundMusic()->systemPaused());
    EXPECT_EQ(AudioSession::shared().category(), CDAudioManager::kCategorySoloAmbient);

    manager->setResignBehavior(CDResignStopAll, true);
    center.post(CDAudioManager::kWillResignActive);
    EXPECT_TRUE(manager->backgroundMusic()->stopped());
    // Unlike the pause above, a stop is not undone by becoming active.
    center.post(CDAudioManager::kDidBecomeActive);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());

    manager->playBackgroundMusic(path, true);
    center.post(CDAudioManager::kWillTerminate);
    EXPECT_FALSE(manager->isBackgroundMusicPlaying());
}

TEST_F(CDAudioManagerTest, MuteAndEnableReachEngineAndChannels)
{
    CDAudioManager* manager = CDAudioManager::sharedManager();
    manager->setMute(true);
    EXPECT_TRUE(manager->soundEngine()->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(0)->mute());
    EXPECT_TRUE(manager->audioSourceForChannel(1)->mute());
    // Only channels 0 and 1 exist, and asking for another gives null.
    EXPECT_EQ(manager->audioSourceForChannel(2), nullptr);
    manager->setEnabled(false);
    EXPECT_FALSE(manager->soundEngine()->enabled());
    EXPECT_FALSE(manager->audioSourceForChannel(1)->enabled());
}

} // namespace
