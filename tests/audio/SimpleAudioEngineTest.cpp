/*
 * Tests the simple front end that forwards effects and background music to the shared audio
 * manager. The manager is created only once a call names a file; until then calls do nothing and
 * volumes read 0. The tests watch that start, the clamping of volumes, the log line for files that
 * cannot be played, the reuse of effect ids and the return to the unstarted state after end.
 */
#include "audio/SimpleAudioEngine.h"

#include "audio/AudioSession.h"
#include "audio/CDAudioManager.h"
#include "audio/CDSoundEngine.h"
#include "audio/support/AudioTestSupport.h"
#include "base/Log.h"
#include "support/LogCapture.h"
#include "support/TempTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using namespace e2d::test;
using SimpleSound::SimpleAudioEngine;

namespace {

class SimpleAudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        e2d::AudioSession::shared().reset();
        engine = SimpleAudioEngine::getInstance();
        ASSERT_NE(engine, nullptr);
    }
    // Some tests never start the manager and one has already ended it, so end must also work with
    // nothing to shut down.
    void TearDown() override { SimpleAudioEngine::end(); }
    AudioTestDirector director;
    TempTree tree;
    SimpleAudioEngine* engine = nullptr;
};

TEST_F(SimpleAudioEngineTest, NothingHappensBeforeAFileIsNamed)
{
    engine->setEffectsVolume(0.5f);
    engine->setBackgroundMusicVolume(0.5f);
    EXPECT_EQ(engine->getEffectsVolume(), 0.0f);
    EXPECT_EQ(engine->getBackgroundMusicVolume(), 0.0f);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    EXPECT_FALSE(engine->willPlayBackgroundMusic());
    engine->unloadEffect("whatever.wav");
    engine->pauseBackgroundMusic();
    // None of the calls above names a file to play or load, so none may have created the manager.
    // existingManager only looks and does not create one.
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
}

TEST_F(SimpleAudioEngineTest, VolumesAreClampedAndMissingEffectsMuted)
{
    // Naming a file starts the manager even though the file is missing, and that is why the volume
    // calls below now take effect.
    EXPECT_EQ(engine->playEffect(tree.path("missing.wav").c_str()), 267312043u);
    // Volumes are held between 0 and 1: 1.5 becomes 1 and -0.2 becomes 0.
    engine->setBackgroundMusicVolume(1.5f);
    EXPECT_FLOAT_EQ(engine->getBackgroundMusicVolume(), 1.0f);
    engine->setEffectsVolume(-0.2f);
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.0f);
    engine->setEffectsVolume(0.25f);
    EXPECT_FLOAT_EQ(engine->getEffectsVolume(), 0.25f);
}

// A file that is not there, or is no file a sound can be read from, is
// named in one line with what is wrong with it, whichever call names it,
// and nothing is said after it; an effect then answers with the mute code.
TEST_F(SimpleAudioEngineTest, AFileThatIsNoSoundFileIsNamedInOneLine)
{
    tree.makeDir("folder.wav");
    // Opening a FIFO to read normally waits for a writer, and none ever comes here, so its kind
    // has to be checked before it is opened.
    ASSERT_EQ(::mkfifo(tree.path("fifo.wav").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("gone.wav", tree.path("link.wav").c_str()), 0);
    const struct {
        const char* file;
        const char* why;
    } kinds[] = {
        {"none.wav", "no such file"},
        {"fifo.wav", "not a regular file (a FIFO)"},
        {"folder.wav", "not a regular file (a folder)"},
        {"link.wav", "a broken link (to 'gone.wav', which does not exist)"},
    };
    LogCapture logCapture;
    for (const auto& kind : kinds) {
        const std::string path = tree.path(kind.file);
        const char* file = path.c_str();
        // Built anew for each file, because the lambdas refer to the current path.
        const struct {
            const char* call;
            std::function<void()> run;
        } calls[] = {
            {"playEffect", [&] { EXPECT_EQ(engine->playEffect(file), kCDMuteCode); }},
            {"preloadEffect", [&] { engine->preloadEffect(file); }},
            {"playBackgroundMusic", [&] { engine->playBackgroundMusic(file); }},
            {"preloadBackgroundMusic", [&] { engine->preloadBackgroundMusic(file); }},
        };
        for (const auto& c : calls) {
            SCOPED_TRACE(std::string(c.call) + " " + file);
            logCapture.clear();
            c.run();
            // Gives anything that logs or starts playing late the chance to do so before the
            // checks.
            director.pumpFor(0.05);
            // Comparing the whole list means that a second line fails the test as much as a wrong
            // one. For none.wav the line ends in: no such file.
            EXPECT_EQ(logCapture.lines(), (std::vector<std::string>{std::string("SimpleAudioEngine::") + c.call +
                                                                    ": \"" + file + "\": " + kind.why}));
            EXPECT_FALSE(engine->isBackgroundMusicPlaying());
        }
    }
}

TEST_F(SimpleAudioEngineTest, EffectIdsNameSourcesNotPlays)
{
    // The sounds loop so that all 32 sources stay busy, which forces the 33rd play to take one
    // over.
    const std::string path = tree.path("fx.wav");
    writeBytes(path, wavBytes(22050, 1, 22050));
    engine->preloadEffect(path.c_str());
    std::vector<unsigned int> ids;
    for (int i = 0; i < 33; ++i)
        ids.push_back(engine->playEffect(path.c_str(), true));
    ASSERT_LT(ids[0], kCDMuteCode);
    // An id is the number of the source, so the 33rd play returns the same one as the first.
    EXPECT_EQ(ids[32], ids[0]);
    // Stopping the first id stops the 33rd sound, which now owns the source.
    engine->stopEffect(ids[0]);
    ALint state = 0;
    alGetSourcei(ids[32], AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    engine->pauseEffect(ids[1]);
    alGetSourcei(ids[1], AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PAUSED);
    // This also resumes an effect that was paused on its own by id.
    engine->resumeAllEffects();
    alGetSourcei(ids[1], AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_PLAYING);
    engine->stopAllEffects();
    engine->unloadEffect(path.c_str());
    EXPECT_EQ(engine->playEffect(tree.path("missing.wav").c_str()), kCDMuteCode);
}

TEST_F(SimpleAudioEngineTest, MusicForwardsAndEndResetsTheStartedFlag)
{
    const std::string path = tree.path("music.wav");
    writeBytes(path, wavBytes(22050, 2, 22050));
    engine->playBackgroundMusic(path.c_str(), true);
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    engine->pauseBackgroundMusic();
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->resumeBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());
    // Even after a stop that passes true, rewinding below starts the music again without naming
    // the file.
    engine->stopBackgroundMusic(true);
    EXPECT_FALSE(engine->isBackgroundMusicPlaying());
    engine->rewindBackgroundMusic();
    EXPECT_TRUE(engine->isBackgroundMusicPlaying());

    SimpleAudioEngine::end();
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
    // The instance is fetched again after end instead of reusing the earlier pointer.
    engine = SimpleAudioEngine::getInstance();
    // After end a call that names no file must do nothing once more, and must not bring the
    // manager back.
    engine->pauseBackgroundMusic();
    EXPECT_EQ(CDAudioManager::existingManager(), nullptr);
}

} // namespace
