/*
 * Detaches the OpenAL context while an interruption holds the sound and attaches it again
 * afterwards. The constructor registers one callback for three notifications, and
 * handleInterruption picks its step from the notification, from whether the application is active,
 * and from flags left by earlier notifications. A step that has to wait is kept in a flag: a
 * detach waits for the application to resign active, a reattach for it to become active.
 */
#include "audio/AudioEngineSessionHandler.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/AudioSession.h"

#include <cstdio>

namespace e2d {
namespace experimental {

// The address of the context pointer is kept, not the context itself, so the variable it points to
// must outlive this object.
AudioEngineSessionHandler::AudioEngineSessionHandler(ALCcontext** context) : _context(context)
{
    auto& center = AudioNotificationCenter::shared();
    auto handler = [this](const AudioNotification& notification) { handleInterruption(notification); };
    center.addObserver(this, INTERRUPTION_NOTIFICATION, handler);
    center.addObserver(this, DID_BECOME_ACTIVE_NOTIFICATION, handler);
    center.addObserver(this, WILL_RESIGN_ACTIVE_NOTIFICATION, handler);
    if (!AudioSession::shared().setCategory(CATEGORY_AMBIENT))
        std::puts("E/AudioEngine-inl (117): Fail to set audio session.");
}

AudioEngineSessionHandler::~AudioEngineSessionHandler()
{
    // The registered callbacks hold a raw this, so they must go before the object does.
    AudioNotificationCenter::shared().removeObserver(this);
}

// Traced for a call taken while the application is active: began sets _pauseOnResignActive,
// resigning active clears it and detaches the context, ended arrives while inactive and sets
// _resumeOnBecomingActive, and becoming active clears that and attaches the context again.
void AudioEngineSessionHandler::handleInterruption(const AudioNotification& notification)
{
    AudioSession& session = AudioSession::shared();
    const bool applicationActive = session.isApplicationActive();
    if (notification.name == INTERRUPTION_NOTIFICATION) {
        if (notification.interruptionType == INTERRUPTION_BEGAN) {
            _audioSessionInterrupted = true;
            if (applicationActive) {
                std::puts("D/AudioEngine-inl (142): AVAudioSessionInterruptionTypeBegan, application == "
                          "UIApplicationStateActive, pauseOnResignActive = true");
                _pauseOnResignActive = true;
            } else {
                std::puts("D/AudioEngine-inl (137): AVAudioSessionInterruptionTypeBegan, application != "
                          "UIApplicationStateActive, alcMakeContextCurrent(nullptr)");
                // The application is already inactive, so there is no resign notification to wait
                // for.
                alcMakeContextCurrent(nullptr);
            }
        } else if (notification.interruptionType == INTERRUPTION_ENDED) {
            _audioSessionInterrupted = false;
            if (applicationActive) {
                std::puts("D/AudioEngine-inl (153): AVAudioSessionInterruptionTypeEnded, application == "
                          "UIApplicationStateActive, alcMakeContextCurrent(s_ALContext)");
                session.setActive(true);
                // Read through the pointer at this moment, so a context stored there since
                // construction is the one attached.
                alcMakeContextCurrent(*_context);
                // Undoes the pause made below when the application became active during an
                // interruption.
                if (session.isDirectorPaused()) {
                    std::puts("D/AudioEngine-inl (159): AVAudioSessionInterruptionTypeEnded, director was paused, "
                              "try to resume it.");
                    session.resumeDirector();
                }
            } else {
                std::puts("D/AudioEngine-inl (165): AVAudioSessionInterruptionTypeEnded, application != "
                          "UIApplicationStateActive, resumeOnBecomingActive = true");
                _resumeOnBecomingActive = true;
            }
        }
    } else if (notification.name == WILL_RESIGN_ACTIVE_NOTIFICATION) {
        std::puts("D/AudioEngine-inl (172): UIApplicationWillResignActiveNotification");
        if (_pauseOnResignActive) {
            _pauseOnResignActive = false;
            std::puts("D/AudioEngine-inl (176): UIApplicationWillResignActiveNotification, "
                      "alcMakeContextCurrent(nullptr)");
            alcMakeContextCurrent(nullptr);
        }
    } else if (notification.name == DID_BECOME_ACTIVE_NOTIFICATION) {
        std::puts("D/AudioEngine-inl (182): UIApplicationDidBecomeActiveNotification");
        if (_resumeOnBecomingActive) {
            _resumeOnBecomingActive = false;
            std::puts("D/AudioEngine-inl (186): UIApplicationDidBecomeActiveNotification, "
                      "alcMakeContextCurrent(s_ALContext)");
            // The context is attached only if the category could be set.
            if (session.setCategory(CATEGORY_AMBIENT)) {
                session.setActive(true);
                alcMakeContextCurrent(*_context);
            } else {
                std::puts("E/AudioEngine-inl (190): Fail to set audio session.");
            }
        } else if (_audioSessionInterrupted) {
            // The application is back but the interruption has not ended, so the director is
            // paused; an ended notification that finds the application active resumes it.
            std::puts("D/AudioEngine-inl (198): Audio session is still interrupted, pause director!");
            session.pauseDirector();
        }
    }
}

} // namespace experimental
} // namespace e2d
