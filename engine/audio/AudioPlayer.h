#pragma once
// Plays one audio id on one OpenAL source. A file decoded whole plays from
// the cache's buffer; a streamed file queues three buffers from the cache's
// first chunks and a rotate thread refills each one the source has finished
// with, decoding the rest of the file with its own decoder. A stream whose
// refills fell behind (a slow disk, a busy machine) runs dry and its source
// stops; the rotate thread then refills it and plays on. Only a stream whose
// file was read to its end (or whose decoder failed) ends when its source
// stops.
//
// Threads: play2d runs on the main thread or a decoding worker (with the
// implementation's player-table mutex held); destroy on the main thread;
// the rotate thread takes the refill mutex around each refill and the sleep
// mutex around its wait. Lock order: play mutex, then sleep mutex; the
// refill mutex is taken alone. destroy never holds a lock while it waits
// for the thread.

#include <AL/al.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2d {
namespace experimental {

class AudioCache;
class AudioDecoder;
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

    // Streaming players, main thread: pauses or resumes the source. A paused
    // stream that ran dry is refilled but not started again until resumed.
    void setPaused(bool paused);
    // Any thread holding none of the player's mutexes: while held, the
    // rotate thread refills nothing, as when a disk stalls; the stream runs
    // dry and waits. Holding waits for a refill pass under way to end, so
    // nothing is queued (and no pending seek taken) once it returns.
    void holdRefills(bool held);

    bool isStreaming() const { return _streaming; }
    bool isReady() const { return _ready.load(); }
    // Streaming players: the file has been read to its end (or could not be
    // read on): once its source stops, the sound is over.
    bool hasStreamEnded() const { return _streamEnded.load(); }
    // Whether a stopped source is over: a whole-file sound always, a stream
    // once its file was read to its end and nothing waits for a resume.
    bool isOverWhenStopped() const;
    // Whether the sound is over: ready, over when stopped, and its source
    // stopped. The flags are read before the source: the rotate thread
    // restarts a source that ran dry before it marks the file read to its
    // end, so a source read stopped first may be playing its last buffers.
    bool isOver() const;
    // Tests: called inside isOver between reading the flags and the source.
    void setEndCheckProbe(std::function<void()> probe) { _endCheckProbe = std::move(probe); }
    ALuint getSource() const { return _source; }
    uint32_t getId() const { return _id; }

protected:
    void setCache(AudioCache* cache) { _cache = cache; }
    bool play2d();
    void rotateBufferThread(int offsetFrame);
    // One pass over the queue: refills each buffer the source has finished
    // with and starts a source that ran dry again. False once the file has
    // been read to its end.
    bool refillQueue(AudioDecoder& decoder, std::vector<char>& scratch);
    // Refills up to count buffers from the head of the queue; clears more
    // when the file has been read to its end. Returns how many it refilled.
    int refillBuffers(AudioDecoder& decoder, std::vector<char>& scratch, int count, bool& more);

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
    std::atomic<bool> _streamEnded{false};
    std::atomic<bool> _paused{false};
    std::atomic<bool> _refillsHeld{false};
    std::atomic<bool> _restartPending{false}; // refilled after running dry while paused; set under the refill mutex
    std::mutex _refillMutex; // one refill pass over the queue, pausing or resuming a stream, holding refills

    std::mutex _playMutex; // held for the whole of play2d
    std::function<void()> _endCheckProbe;

    uint32_t _id;

    friend class AudioEngineImpl;
};

} // namespace experimental
} // namespace e2d
