#pragma once
// The stand-in for the platform's shared audio session and application
// state: there is no session service on this platform, so the session keeps
// its category and activation here, and tests (or a shell that knows better)
// inject what the platform would report: other audio playing, the
// application being in the foreground, failing category or activation calls.
// The director is reached through AudioDirectorSeam so that this layer does
// not depend on it.
//
// Threads: any; one mutex guards the fields (never held while the director
// is called).

#include <mutex>
#include <string>

namespace e2d {

class AudioSession {
public:
    // The platform's names of the session categories and of the session's
    // and the application's notifications (posted through
    // AudioNotificationCenter); an interruption carries its type, began or
    // ended.
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr const char* kInterruptionNotification = "AVAudioSessionInterruptionNotification";
    static constexpr int kInterruptionBegan = 1;
    static constexpr int kInterruptionEnded = 0;
    static constexpr const char* kWillResignActiveNotification = "UIApplicationWillResignActiveNotification";
    static constexpr const char* kDidBecomeActiveNotification = "UIApplicationDidBecomeActiveNotification";
    static constexpr const char* kWillTerminateNotification = "UIApplicationWillTerminateNotification";

    static AudioSession& shared();

    bool setCategory(const std::string& category);
    std::string category() const;
    bool setActive(bool active);
    bool isActive() const;

    bool isOtherAudioPlaying() const;
    void setOtherAudioPlaying(bool playing);
    bool isApplicationActive() const;
    void setApplicationActive(bool active);
    // A device with no output route counts as muted.
    bool hasAudioRoute() const;
    void setHasAudioRoute(bool hasRoute);

    // Injected failures: every category change fails while set; the next
    // `count` activations fail.
    void setCategoryFails(bool fails);
    void setActivationFailures(int count);
    int activationAttempts() const;

    // The director through AudioDirectorSeam; without one installed it
    // answers "not paused" and pause/resume do nothing.
    bool isDirectorPaused() const;
    void pauseDirector();
    void resumeDirector();

    // Back to the start-up values (tests).
    void reset();

private:
    mutable std::mutex _mutex; // guards every field below
    std::string _category;
    bool _active = false;
    bool _otherAudioPlaying = false;
    bool _applicationActive = true;
    bool _hasAudioRoute = true;
    bool _categoryFails = false;
    int _activationFailures = 0;
    int _activationAttempts = 0;
};

} // namespace e2d
