#pragma once
// The sound-effect and music API of the engine: static operations only. It
// hands out audio ids, keeps one record per live id, enforces the global
// instance limit and per-profile limits, tracks pause/resume state and
// forwards the audio work to one AudioEngineImpl, created on first use with
// four decoding threads.
//
// Main thread only; only the worker pool's decoding tasks run elsewhere and
// they never touch the tables below.

#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>

namespace e2d {
namespace experimental {

class AudioEngineImpl;
class AudioWorkerPool;

struct AudioProfile {
    std::string name;
    // Most live ids of this profile at once; 0 = no limit.
    unsigned int maxInstances = 0;
    // Least seconds between two starts; up to 0.0001 means none.
    double minDelay = 0.0;
};

class AudioEngine {
public:
    enum class AudioState : int32_t { ERROR = -1, INITIALIZING = 0, PLAYING = 1, PAUSED = 2 };

    static constexpr int INVALID_AUDIO_ID = -1;
    static const float TIME_UNKNOWN;

    static bool lazyInit();
    // Stops every sound (without finish callbacks), then deletes the
    // implementation and the worker pool; the next call that needs them
    // creates them again.
    static void end();

    static int play2d(const std::string& filePath, bool loop = false, float volume = 1.0f,
                      const AudioProfile* profile = nullptr);
    static void setLoop(int audioID, bool loop);
    static bool isLoop(int audioID);
    static void setVolume(int audioID, float volume);
    static float getVolume(int audioID);
    static void pause(int audioID);
    static void pauseAll();
    static void resume(int audioID);
    static void resumeAll();
    static void stop(int audioID);
    static void stopAll();
    static bool setCurrentTime(int audioID, float sec);
    static float getCurrentTime(int audioID);
    static float getDuration(int audioID);
    static AudioState getState(int audioID);
    static void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);
    static unsigned int getMaxAudioInstance();
    // 1..24; anything else is refused and the limit stays.
    static bool setMaxAudioInstance(unsigned int maxInstances);
    static void uncache(const std::string& filePath);
    static void uncacheAll();
    static AudioProfile* getProfile(int audioID);
    static AudioProfile* getProfile(const std::string& profileName);
    static AudioProfile* getDefaultProfile();
    static void preload(const std::string& filePath, std::function<void(bool)> callback = nullptr);
    static int getPlayingAudioCount();
    static void setEnabled(bool isEnabled);
    static bool isEnabled();

    // Internal: called by the implementation.
    static void removeAudio(int audioID);
    static void addWorkerTask(std::function<void()> task);
    // The implementation's player started: INITIALIZING becomes PLAYING.
    static void markPlaying(int audioID);
    // The path the id was started with; empty for an unknown id.
    static std::string filePathOf(int audioID);
    // The implementation, or null before lazyInit succeeded (inspection).
    static AudioEngineImpl* getImpl() { return s_implementation; }

    // Seconds of a monotonic clock; replaceable so that delay rules can be
    // checked without waiting. An empty function restores the real clock.
    static void setTimeSource(std::function<double()> source);

protected:
    struct AudioProfileState {
        AudioProfile profile; // first member: a helper and its profile share an address
        std::list<int> audioIds;
        double lastPlayTime = 0.0;
    };

    struct AudioInstanceInfo {
        const std::string* filePath = nullptr;
        AudioProfileState* profileState = nullptr;
        float volume = 1.0f;
        bool loop = false;
        float duration = -1.0f;
        AudioState state = AudioState::INITIALIZING;
    };

    static double now();
    // Pauses (to PAUSED) or resumes (to PLAYING) the sound when it is in
    // the state from; any other sound is left alone.
    static void switchState(int audioID, AudioInstanceInfo& info, AudioState from, AudioState to);

    static std::unordered_map<int, AudioInstanceInfo> s_instanceTable;
    static std::unordered_map<std::string, std::list<int>> s_pathTable;
    static std::unordered_map<std::string, AudioProfileState> s_profileTable;
    static unsigned int s_instanceLimit;
    static AudioProfileState* s_defaultProfileState;
    static AudioEngineImpl* s_implementation;
    static AudioWorkerPool* s_workerPool;
    static bool s_enabled;
};

} // namespace experimental
} // namespace e2d
