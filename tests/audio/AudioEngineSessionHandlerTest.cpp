/*
 * Checks how audio interruptions and changes of the application's active state detach and restore
 * the engine's OpenAL context. The tests post notifications through the shared center, with no
 * other call into the handler, and read the outcome from alcGetCurrentContext, the shared session
 * and a fake director. The context saved in SetUp is the reference: null means detached, the same
 * pointer means restored. Session, center and engine are process-wide, so the fixture starts and
 * ends the engine around each test.
 */
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioDirectorSeam.h"
#include "audio/AudioEngine.h"
#include "audio/AudioNotificationCenter.h"
#include "audio/AudioSession.h"
#include "audio/support/AudioTestSupport.h"

#include <gtest/gtest.h>

#include <AL/alc.h>

using e2d::AudioNotificationCenter;
using e2d::AudioSession;
using e2d::experimental::AudioEngine;
using e2d::experimental::AudioEngineSessionHandler;
using namespace e2d::test;

namespace {

// The director's pause state as the session sees it; installed for the
// fixture's lifetime.
class FakeAudioDirector : public e2d::AudioDirectorSeam {
public:
    // install hands back a pointer that the destructor installs again, so the fake leaves the seam
    // as it found it.
    FakeAudioDirector() : _previous(install(this)) {}
    ~FakeAudioDirector() override { install(_previous); }
    bool isPaused() override { return paused; }
    void pause() override { paused = true; }
    void resume() override { paused = false; }

    bool paused = false;

private:
    AudioDirectorSeam* _previous;
};

class AudioEngineSessionTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests use context without
    // checking it again.
    void SetUp() override
    {
        AudioSession::shared().reset();
        ASSERT_TRUE(AudioEngine::lazyInit());
        context = alcGetCurrentContext();
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(AudioSession::shared().category(), AudioEngineSessionHandler::CATEGORY_AMBIENT);
    }
    void TearDown() override
    {
        AudioEngine::end();
        AudioSession::shared().reset();
    }
    // Posts one interruption of the given type. The tests check the result right after it returns,
    // so the handler has to react within the post itself.
    void interruption(int type)
    {
        e2d::AudioNotification notification;
        notification.name = AudioEngineSessionHandler::INTERRUPTION_NOTIFICATION;
        notification.hasUserInfo = true;
        notification.interruptionType = type;
        AudioNotificationCenter::shared().post(notification);
    }
    AudioTestDirector director;
    ALCcontext* context = nullptr;
    FakeAudioDirector audioDirector;
};

TEST_F(AudioEngineSessionTest, InterruptedWhileActiveDetachesOnResignAndComesBack)
{
    interruption(AudioEngineSessionHandler::INTERRUPTION_BEGAN);
    EXPECT_EQ(alcGetCurrentContext(), context); // still active: wait for the resign
    AudioNotificationCenter::shared().post(AudioEngineSessionHandler::WILL_RESIGN_ACTIVE_NOTIFICATION);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    // Set by hand, so the false expected below can only come from a resume() call made while the
    // interruption ends.
    audioDirector.paused = true;
    interruption(AudioEngineSessionHandler::INTERRUPTION_ENDED);
    EXPECT_EQ(alcGetCurrentContext(), context);
    EXPECT_TRUE(AudioSession::shared().isActive());
    EXPECT_FALSE(audioDirector.paused);
}

TEST_F(AudioEngineSessionTest, InterruptedInTheBackgroundWaitsForBecomingActive)
{
    // With the application already inactive no resign notification is needed: the start of the
    // interruption detaches the context at once, and its end alone does not bring it back.
    AudioSession::shared().setApplicationActive(false);
    interruption(AudioEngineSessionHandler::INTERRUPTION_BEGAN);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    interruption(AudioEngineSessionHandler::INTERRUPTION_ENDED);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    AudioSession::shared().setApplicationActive(true);
    AudioNotificationCenter::shared().post(AudioEngineSessionHandler::DID_BECOME_ACTIVE_NOTIFICATION);
    EXPECT_EQ(alcGetCurrentContext(), context);
}

TEST_F(AudioEngineSessionTest, BecomingActiveWhileStillInterruptedPausesTheDirector)
{
    // No end is posted, so the interruption still holds when the application becomes active. The
    // flag starts false, so true proves a pause() call.
    interruption(AudioEngineSessionHandler::INTERRUPTION_BEGAN);
    AudioNotificationCenter::shared().post(AudioEngineSessionHandler::DID_BECOME_ACTIVE_NOTIFICATION);
    EXPECT_TRUE(audioDirector.paused);
}

TEST_F(AudioEngineSessionTest, AFailedCategoryKeepsTheContextDetached)
{
    AudioSession::shared().setApplicationActive(false);
    interruption(AudioEngineSessionHandler::INTERRUPTION_BEGAN);
    interruption(AudioEngineSessionHandler::INTERRUPTION_ENDED);
    // Switched on only after the interruption has ended, so the failure meets the attempt to
    // restore the context on becoming active.
    AudioSession::shared().setCategoryFails(true);
    AudioNotificationCenter::shared().post(AudioEngineSessionHandler::DID_BECOME_ACTIVE_NOTIFICATION);
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    alcMakeContextCurrent(context); // so the engine can tear down normally
}

} // namespace
