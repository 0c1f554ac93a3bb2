#pragma once
// The shared owner of the simple engine's platform side: it creates the
// sound engine, owns two long-sound channels (channel 0 is the background
// music), chooses the audio-session category from its mode, and reacts to
// audio interruptions and, when asked, to the application leaving and
// regaining the foreground.
//
// Threads: sharedManager and initAsynchronously run under one class mutex,
// so the asynchronous initialiser's thread and the main thread never both
// create a manager. Everything else is main-thread only.

#include "audio/AudioSession.h"
#include "audio/CDAudioInterruptProtocol.h"
#include "audio/CDLongAudioSourceDelegate.h"

#include <AL/alc.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDLongAudioSource;
class CDSoundEngine;

// The mode decides the session category and whether music may play.
enum CDAudioManagerMode {
    CDModeEffectsOnly = 0,
    CDModeEffectsPlusMusic = 1,
    CDModeMusicIfNoOtherAudio = 2, // any unknown mode behaves like this one
    CDModeMediaPlayback = 3,
    CDModePlayAndRecord = 4,
};

// What leaving the foreground does to the long-sound channels.
enum CDResignBehavior { CDResignDoNothing = 0, CDResignPausePlaying = 1, CDResignStopAll = 2 };

enum CDManagerState { CDManagerNotInitialised = 0, CDManagerInitialising = 1, CDManagerInitialised = 2 };

class CDAudioManager : public CDLongAudioSourceDelegate, public CDAudioInterruptProtocol {
public:
    // The session's names (e2d::AudioSession) under this class's own.
    static constexpr const char* kInterruptionNotification = e2d::AudioSession::kInterruptionNotification;
    static constexpr int kInterruptionBegan = e2d::AudioSession::kInterruptionBegan;
    static constexpr int kInterruptionEnded = e2d::AudioSession::kInterruptionEnded;
    static constexpr const char* kWillResignActive = e2d::AudioSession::kWillResignActiveNotification;
    static constexpr const char* kDidBecomeActive = e2d::AudioSession::kDidBecomeActiveNotification;
    static constexpr const char* kWillTerminate = e2d::AudioSession::kWillTerminateNotification;
    static constexpr const char* kCategoryAmbient = e2d::AudioSession::kCategoryAmbient;
    static constexpr const char* kCategorySoloAmbient = e2d::AudioSession::kCategorySoloAmbient;
    static constexpr const char* kCategoryPlayback = e2d::AudioSession::kCategoryPlayback;
    static constexpr const char* kCategoryPlayAndRecord = e2d::AudioSession::kCategoryPlayAndRecord;
    static constexpr const char* kCDN_AudioManagerInitialised = "kCDN_AudioManagerInitialised";
    // Activation after an interruption: this many retries, this far apart.
    static constexpr int kActivationRetries = 10;
    static constexpr float kActivationRetrySeconds = 0.5f;

    static CDAudioManager* sharedManager();
    // The shared manager if one exists; never creates it.
    static CDAudioManager* existingManager();
    static CDManagerState sharedManagerState();
    static void configure(int mode);
    static void initAsynchronously(int mode);
    static void end();

    ~CDAudioManager() override;

    void setMode(int mode);
    int mode() const { return _mode; }
    const std::string& audioSessionCategory() const { return _audioSessionCategory; }
    bool audioSessionSetCategory(const std::string& category);
    bool audioSessionSetActive(bool active);
    bool isOtherAudioPlaying();
    bool isDeviceMuted();

    CDLongAudioSource* audioSourceForChannel(int channel);
    // The same source as a shared reference (for faders that keep it alive).
    std::shared_ptr<CDLongAudioSource> sharedAudioSourceForChannel(int channel);
    CDLongAudioSource* audioSourceLoad(const std::string& filePath, int channel);
    CDLongAudioSource* backgroundMusic() const { return _backgroundMusic; }

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic() const { return _willPlayBackgroundMusic; }

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    const std::shared_ptr<CDSoundEngine>& soundEngine() const { return _soundEngine; }
    void setBackgroundMusicCompletionListener(std::function<void()> listener);
    void setResignBehavior(int resignBehavior, bool autoHandle);
    int resignBehavior() const { return _resignBehavior; }

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationWillTerminate();
    // Interruption notices: type 1 began, 0 ended, others logged.
    void handleInterruption(bool hasUserInfo, int interruptionType);
    void audioSessionInterrupted();
    void audioSessionResumed();
    void badAlContextHandler();
    bool interrupted() const { return _interrupted; }
    bool audioSessionActive() const { return _audioSessionActive; }

    void cdAudioSourceDidFinishPlaying(CDLongAudioSource* audioSource) override;

private:
    explicit CDAudioManager(int mode);
    void restoreContext();
    void retryActivation();

    std::shared_ptr<CDSoundEngine> _soundEngine;
    CDLongAudioSource* _backgroundMusic = nullptr;
    std::vector<std::shared_ptr<CDLongAudioSource>> _audioSourceChannels;
    std::string _audioSessionCategory;
    int _mode = CDModeMusicIfNoOtherAudio;
    std::function<void()> _backgroundMusicCompletionListener;
    bool _willPlayBackgroundMusic = false;
    bool _mute = false;
    bool _resigned = false;
    bool _interrupted = false;
    bool _audioSessionActive = false;
    bool _enabled = true;
    bool _isObservingAppEvents = false;
    int _resignBehavior = CDResignDoNothing;
    int _activationRetriesLeft = 0;
};
