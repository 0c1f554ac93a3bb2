#pragma once
// Plays one audio id on one OpenAL source. A file decoded whole plays from
// the cache's buffer; a streamed file queues three buffers from the cache's
// first chunks and a rotate thread refills each one the source has finished
// with, decoding the rest of the file with its own decoder.
//
// Threads: play2d runs on the main thread or a decoding worker (with the
// implementation's player-table mutex held); destroy on the main thread;
// the rotate thread takes only the sleep mutex. Lock order: play mutex, then
// sleep mutex. destroy never holds a lock while it waits for the thread.

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace e2d {
namespace experimental {

class AudioCache;
class AudioEngineImpl;

class AudioPlayer {
public:
    AudioPlayer();
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer&) = delete;
    AudioPlayer& operator=(const AudioPlayer&) = delete;

    void destroy();
    // Streaming players only; false once destroyed.
    bool setLoop(bool loop);
    // False when destroyed or the time lies outside [0, duration).
    bool setTime(float time);
    float getTime() const { return _currentTime.load(); }
    // Any thread; takes no lock.
    void wakeupRotateThread();

    bool isStreaming() const { return _streaming; }
    bool isReady() const { return _ready.load(); }
    uint32_t getId() const { return _id; }

protected:
    void setCache(AudioCache* cache) { _cache = cache; }
    bool play2d();
    void rotateBufferThread(int offsetFrame);

    AudioCache* _cache = nullptr;
    float _volume = 1.0f;
    std::atomic<bool> _loop{false};
    std::function<void(int, const std::string&)> _finishCallback;

    std::atomic<bool> _destroyed{false};
    std::atomic<bool> _removeByEngine{false};
    std::atomic<bool> _ready{false};
    ALuint _source = 0;

    std::atomic<float> _currentTime{0.0f};
    bool _streaming = false;
    ALuint _bufferIds[3] = {};
    std::unique_ptr<std::thread> _rotateThread;
    std::condition_variable _sleepCondition;
    std::mutex _sleepMutex; // the rotate thread's sleep and the start of playback
    std::atomic<bool> _timeDirty{false};
    std::atomic<bool> _rotateThreadExited{false};
    std::atomic<bool> _wakeupFlag{false};

    std::mutex _playMutex; // held for the whole of play2d

    uint32_t _id;

    friend class AudioEngineImpl;
};

} // namespace experimental
} // namespace e2d
