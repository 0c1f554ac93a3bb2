#pragma once
// Keeps the audio session and the OpenAL context of the audio engine in step
// with interruptions (calls, alarms) and with the application becoming active
// or inactive. It observes the session's interruption notification and the
// two foreground notifications through AudioNotificationCenter.
// Main thread, like the notifications it observes.

#include "audio/AudioSession.h"

#include <AL/alc.h>

namespace e2d {
struct AudioNotification;
namespace experimental {

class AudioEngineSessionHandler {
public:
    // The session's names (AudioSession) under this class's own.
    static constexpr const char* INTERRUPTION_NOTIFICATION = AudioSession::kInterruptionNotification;
    static constexpr const char* DID_BECOME_ACTIVE_NOTIFICATION = AudioSession::kDidBecomeActiveNotification;
    static constexpr const char* WILL_RESIGN_ACTIVE_NOTIFICATION = AudioSession::kWillResignActiveNotification;
    static constexpr const char* CATEGORY_AMBIENT = AudioSession::kCategoryAmbient;
    static constexpr int INTERRUPTION_BEGAN = AudioSession::kInterruptionBegan;
    static constexpr int INTERRUPTION_ENDED = AudioSession::kInterruptionEnded;

    // The context is the one made current again after an interruption.
    explicit AudioEngineSessionHandler(ALCcontext** context);
    ~AudioEngineSessionHandler();
    AudioEngineSessionHandler(const AudioEngineSessionHandler&) = delete;
    AudioEngineSessionHandler& operator=(const AudioEngineSessionHandler&) = delete;

    void handleInterruption(const AudioNotification& notification);

    bool pauseOnResignActive() const { return _pauseOnResignActive; }
    bool resumeOnBecomingActive() const { return _resumeOnBecomingActive; }
    bool audioSessionInterrupted() const { return _audioSessionInterrupted; }

private:
    ALCcontext** _context;
    bool _pauseOnResignActive = false;
    bool _resumeOnBecomingActive = false;
    bool _audioSessionInterrupted = false;
};

} // namespace experimental
} // namespace e2d
