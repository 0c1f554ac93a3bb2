#pragma once
// What one sound file decodes to, shared by every sound that plays the file.
// Files whose 16-bit PCM is at most 1 MiB are decoded whole into one OpenAL
// buffer; larger ones are streamed, and the cache keeps only the first three
// 0.1-second chunks every player queues first.
//
// Threads: readDataTask runs on an audio worker; everything else on the main
// thread. Locks, outermost first: the read-task mutex (held for the whole
// decode), then the play-callback mutex (held while play callbacks run, so a
// player is started exactly once). The cache must not move once made: it is
// held by value in the implementation's cache table.

#include <AL/al.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace e2d {
class Scheduler;
namespace experimental {

class AudioEngineImpl;
class AudioPlayer;

class AudioCache {
public:
    enum class State { INITIAL = 0, LOADING = 1, READY = 2, FAILED = 3 };

    static constexpr uint32_t IN_MEMORY_LIMIT = 0x100000;
    static constexpr int QUEUE_BUFFER_COUNT = 3;

    AudioCache();
    ~AudioCache();
    AudioCache(const AudioCache&) = delete;
    AudioCache& operator=(const AudioCache&) = delete;

    void addPlayCallback(const std::function<void()>& callback);
    void addLoadCallback(const std::function<void(bool)>& callback);

    State getState() const { return _state.load(); }
    float getDuration() const { return _duration; }
    const std::string& getFullPath() const { return _fullPath; }
    uint32_t getId() const { return _id; }
    bool isStreaming() const { return _queBufferFrames != 0; }

protected:
    void setScheduler(Scheduler* scheduler) { _scheduler = scheduler; }
    void readDataTask(unsigned int selfId);
    void invokingPlayCallbacks();
    void invokingLoadCallbacks();

    ALenum _format = -1;
    ALsizei _sampleRate = 0;
    float _duration = 0.0f;
    uint32_t _totalFrames = 0;
    std::atomic<uint32_t> _framesRead{0};

    ALuint _bufferId = ALuint(-1);
    char* _pcmData = nullptr;

    char* _queueBuffers[QUEUE_BUFFER_COUNT] = {};
    ALsizei _queueBufferSizes[QUEUE_BUFFER_COUNT] = {};
    uint32_t _queBufferFrames = 0;

    std::mutex _playCallbackMutex; // guards _playCallbacks
    std::vector<std::function<void()>> _playCallbacks;
    std::vector<std::function<void(bool)>> _loadCallbacks; // main thread only

    std::mutex _readTaskMutex; // held for the whole decode

    std::atomic<State> _state{State::INITIAL};
    std::shared_ptr<std::atomic<bool>> _destroyed;
    std::string _fullPath;
    uint32_t _id;
    std::atomic<bool> _loadingFinished{false};
    std::atomic<bool> _skipReadTask{false};
    Scheduler* _scheduler = nullptr;

    friend class AudioEngineImpl;
    friend class AudioPlayer;
};

} // namespace experimental
} // namespace e2d
