#pragma once
// A file player for long sounds (music): streams a file through its own
// OpenAL source on a thread of its own, 0.1 s per buffer, with a loop count
// (0 once, n extra times, -1 for ever), volume, pause, stop and seeking. It
// stands in for the platform's audio-file player the long sources were
// written against. The source lives in the OpenAL context current when the
// player opens its file; that context must outlive the player.
//
// Threads: the operations are called on the main thread; the streaming thread
// refills buffers. One mutex guards the decoder, the queue and the flags; it
// is held for every OpenAL call on the source and never while the finish
// callback runs. The finish callback runs on the main thread (handed back
// through the director's scheduler; without one it runs on the streaming
// thread).

#include "audio/SoundFile.h"

#include <AL/al.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace e2d {

class LongSoundPlayer {
public:
    LongSoundPlayer();
    ~LongSoundPlayer();
    LongSoundPlayer(const LongSoundPlayer&) = delete;
    LongSoundPlayer& operator=(const LongSoundPlayer&) = delete;

    // False (with a logged reason) when the file can not be decoded or no
    // OpenAL context is current.
    bool open(const std::string& path);
    bool prepareToPlay();
    bool play();
    void pause();
    void stop();
    bool isPlaying() const;

    double duration() const;
    double currentTime() const;
    void setCurrentTime(double seconds);
    float volume() const;
    void setVolume(float volume);
    int64_t numberOfLoops() const;
    void setNumberOfLoops(int64_t loops);

    // Called with true when the file played to its end (all loops done).
    void setFinishCallback(std::function<void(bool)> callback);

private:
    static constexpr int BUFFER_COUNT = 4;

    void streamLoop();
    // Both with _mutex held.
    bool fillAndQueue(ALuint buffer);
    void resetQueue();

    mutable std::mutex _mutex; // see the header comment
    std::condition_variable _wake;
    std::thread _thread;
    bool _quit = false;

    SoundFile _file;
    ALenum _format = 0;
    uint32_t _sampleRate = 0;
    uint32_t _bytesPerFrame = 0;
    int64_t _totalFrames = 0;
    int64_t _decodePosition = 0;       // next frame the decoder gives
    int64_t _playedFrames = 0;         // frames of the buffers already played out
    std::deque<int64_t> _queuedFrames; // frame count of each queued buffer
    std::vector<int16_t> _scratch;

    ALuint _source = 0;
    ALuint _buffers[BUFFER_COUNT] = {};
    bool _playing = false;
    bool _ended = false;
    float _volume = 1.0f;
    int64_t _loops = 0;
    int64_t _loopsLeft = 0;
    std::function<void(bool)> _finishCallback;
};

} // namespace e2d
