/*
 * Starts, feeds, pauses and ends one OpenAL source. play2d attaches the cache's single buffer or,
 * for a stream, queues three buffers and starts the rotate thread, which loops over refillQueue
 * until the file ends or the player is destroyed. Control calls such as setTime and setLoop only
 * store atomics that the next refill picks up. destroy sets _destroyed first, waits for play2d and
 * the thread to finish, and only then takes the source's buffers away.
 */
#include "audio/AudioPlayer.h"

#include "audio/AudioCache.h"
#include "audio/AudioDecoder.h"

#include <chrono>
#include <cstdio>
#include <vector>

namespace e2d {
namespace experimental {

namespace {
std::atomic<uint32_t> s_audioPlayerIdCounter{0};
// Added to the reported time for each buffer refilled, so getTime moves in steps of 0.1 seconds
// rather than following the source.
constexpr float ROTATE_STEP_SECONDS = 0.1f;
} // namespace

AudioPlayer::AudioPlayer() : _id(++s_audioPlayerIdCounter) {}

AudioPlayer::~AudioPlayer()
{
    destroy();
    // _streaming is set only after the three buffers were generated, so the ids are valid here.
    // destroy has already detached them, and OpenAL refuses to delete a buffer still attached to a
    // source.
    if (_streaming)
        alDeleteBuffers(3, _bufferIds);
}

void AudioPlayer::destroy()
{
    if (_destroyed.load())
        return;
    // Set before any waiting, so that play2d and the rotate thread see it at their next check and
    // stop.
    _destroyed = true;

    do {
        if (_cache) {
            // play2d goes on only with a READY cache, so with one still in its initial state there
            // is no playback or thread to wait for.
            if (_cache->getState() == AudioCache::State::INITIAL)
                break;
            while (!_cache->_loadingFinished.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        {
            // Taken and released only to wait for a play2d under way. One that starts later finds
            // _destroyed set and starts nothing, so _streaming and _rotateThread no longer change
            // below.
            std::lock_guard<std::mutex> waitForPlay(_playMutex);
        }
        if (_streaming && _rotateThread) {
            while (!_rotateThreadExited.load()) {
                // Repeated, because a notification sent just before the thread begins its wait is
                // lost.
                _sleepCondition.notify_one();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (_rotateThread->joinable())
                _rotateThread->join();
            _rotateThread.reset();
        }
    } while (false);

    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    _removeByEngine = true;
    _ready = false;
}

// Every failure leaves through break, so that _removeByEngine is set in one place at the end.
bool AudioPlayer::play2d()
{
    std::lock_guard<std::mutex> playLock(_playMutex);
    bool ok = false;
    do {
        if (_cache->getState() != AudioCache::State::READY) {
            std::puts("E/AudioPlayer (157): alBuffer isn't ready for play!");
            break;
        }
        alSourcei(_source, AL_BUFFER, 0);
        alSourcef(_source, AL_PITCH, 1.0f);
        alSourcef(_source, AL_GAIN, _volume);
        alSourcei(_source, AL_LOOPING, AL_FALSE);

        // A nonzero chunk size marks a stream. Its source keeps AL_LOOPING off even when the sound
        // loops, since a looping source never reports buffers as processed; refillBuffers goes
        // back to the start of the file instead.
        if (_cache->_queBufferFrames != 0) {
            // Clears an error left by earlier calls, so the check below sees only what follows.
            alGetError();
            alGenBuffers(3, _bufferIds);
            ALenum error = alGetError();
            if (error != AL_NO_ERROR) {
                std::printf("E/AudioPlayer (188): %s:alGenBuffers error code:%x\n",
                            "bool e2d::experimental::AudioPlayer::play2d()", error);
                break;
            }
            for (int index = 0; index < 3; ++index) {
                alBufferData(_bufferIds[index], _cache->_format, _cache->_queueBuffers[index],
                             _cache->_queueBufferSizes[index], _cache->_sampleRate);
            }
            _streaming = true;
        } else if (_loop.load()) {
            alSourcei(_source, AL_LOOPING, AL_TRUE);
        }

        {
            std::lock_guard<std::mutex> sleepLock(_sleepMutex);
            // Last check before anything starts. If destroy begins after it, destroy waits on the
            // play mutex and then joins the thread created here.
            if (_destroyed.load())
                break;
            if (_streaming) {
                alSourceQueueBuffers(_source, 3, _bufferIds);
                const int startFrame = int(_cache->_queBufferFrames * 3 + 1);
                _rotateThread = std::make_unique<std::thread>(&AudioPlayer::rotateBufferThread, this, startFrame);
            } else {
                alSourcei(_source, AL_BUFFER, ALint(_cache->_bufferId));
            }
            alGetError();
            alSourcePlay(_source);
        }

        ALenum error = alGetError();
        ALint state = 0;
        alGetSourcei(_source, AL_SOURCE_STATE, &state);
        // The error flag belongs to the whole context, so a failed call on
        // another thread can show up here; a source that plays did start.
        if (error != AL_NO_ERROR && state != AL_PLAYING) {
            std::printf("E/AudioPlayer (217): %s:alSourcePlay error code:%x\n",
                        "bool e2d::experimental::AudioPlayer::play2d()", error);
            break;
        }
        _ready = true;
        ok = true;
    } while (false);

    if (!ok)
        _removeByEngine = true;
    return ok;
}

void AudioPlayer::rotateBufferThread(int offsetFrame)
{
    AudioDecoder decoder;
    std::vector<char> scratch;
    if (decoder.open(_cache->getFullPath().c_str())) {
        // Room for one chunk: 4410 frames of 4 bytes, for example, take 17640 bytes.
        scratch.assign(size_t(_cache->_queBufferFrames) * decoder.getBytesPerFrame(), 0);
        if (offsetFrame != 0)
            decoder.seek(uint32_t(offsetFrame));
        while (!_destroyed.load()) {
            const bool more = refillQueue(decoder, scratch);
            std::unique_lock<std::mutex> sleepLock(_sleepMutex);
            if (_destroyed.load() || !more)
                break;
            // A wakeup sent during the refill finds nobody waiting; the flag keeps it from being
            // lost by skipping this wait.
            if (!_wakeupFlag.load())
                _sleepCondition.wait_for(sleepLock, std::chrono::milliseconds(75));
            _wakeupFlag = false;
        }
    }
    // Whatever is still queued plays out; once the source stops the sound
    // is over.
    _streamEnded = true;
    decoder.close();
    // Set last, since destroy polls it before joining.
    _rotateThreadExited = true;
}

bool AudioPlayer::refillQueue(AudioDecoder& decoder, std::vector<char>& scratch)
{
    std::lock_guard<std::mutex> refillLock(_refillMutex);
    if (_destroyed.load())
        return false;
    if (_refillsHeld.load())
        return true;
    ALint sourceState = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
    // The queue was refilled in an earlier pass but never started. The stopped source would report
    // those buffers as processed, and refilling now would overwrite sound not yet heard.
    if (sourceState == AL_STOPPED && _restartPending) {
        // Refilled while paused: the queue holds only buffers not yet played.
        if (!_paused.load()) {
            alSourcePlay(_source);
            _restartPending = false;
        }
        return true;
    }
    // A paused source keeps its queue.
    if (sourceState != AL_PLAYING && sourceState != AL_STOPPED)
        return true;

    bool more = true;
    ALint processed = 0;
    alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
    int fresh = refillBuffers(decoder, scratch, processed, more);
    // Read again because the source may have stopped during the refill.
    alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED)
        return more;

    // The source ran dry before its file's end (the end stops this thread
    // first). A stopped source counts every buffer as processed, but those
    // queued above came after it stopped and were never played; the ones
    // before them were. Those are refilled too, or dropped once the file
    // is read to its end, since playing a stopped source starts at the
    // head of its queue.
    ALint queuedCount = 0;
    alGetSourcei(_source, AL_BUFFERS_QUEUED, &queuedCount);
    // Example with three buffers: two were processed and refilled, then the third finished and the
    // source stopped. Three are queued and two are fresh, so one was played; it is refilled as
    // well and the source restarts with three. Had the file ended after one refill, the two played
    // ones would be dropped and one would play.
    int played = queuedCount - fresh;
    if (more) {
        const int refilled = refillBuffers(decoder, scratch, played, more);
        fresh += refilled;
        played -= refilled;
    }
    for (; played > 0; --played) {
        ALuint bufferId = 0;
        alSourceUnqueueBuffers(_source, 1, &bufferId);
    }
    if (fresh > 0) {
        if (_paused.load())
            _restartPending = true;
        else
            alSourcePlay(_source);
    }
    return more;
}

int AudioPlayer::refillBuffers(AudioDecoder& decoder, std::vector<char>& scratch, int count, bool& more)
{
    const uint32_t framesToRead = _cache->_queBufferFrames;
    const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
    const float duration = _cache->getDuration();
    int refilled = 0;
    for (; refilled < count; ++refilled) {
        // The exchange takes a pending seek exactly once. The time is left as setTime stored it:
        // 2.5 seconds at 44100 Hz seeks to frame 110250.
        if (_timeDirty.exchange(false)) {
            decoder.seek(uint32_t(_currentTime.load() * float(decoder.getSampleRate())));
        } else {
            float time = _currentTime.load() + ROTATE_STEP_SECONDS;
            // With a duration of 12 seconds, a step from 11.95 goes past the end and gives 0 for a
            // looping sound and 12 for any other.
            if (time > duration)
                time = _loop.load() ? 0.0f : duration;
            _currentTime = time;
        }

        uint32_t framesRead = decoder.readFixedFrames(framesToRead, scratch.data());
        // A looping file starts over within the same refill. If even its start yields no frames,
        // the stream ends instead of retrying forever.
        if (framesRead == 0 && _loop.load()) {
            decoder.seek(0);
            framesRead = decoder.readFixedFrames(framesToRead, scratch.data());
        }
        if (framesRead == 0) {
            more = false;
            break;
        }
        // Unqueued only once there is data for it, so a read that finds the end leaves the queue
        // untouched and the returned count exact.
        ALuint bufferId = 0;
        alSourceUnqueueBuffers(_source, 1, &bufferId);
        alBufferData(bufferId, _cache->_format, scratch.data(), ALsizei(framesRead * bytesPerFrame),
                     ALsizei(decoder.getSampleRate()));
        alSourceQueueBuffers(_source, 1, &bufferId);
    }
    return refilled;
}

bool AudioPlayer::isOverWhenStopped() const
{
    return !_streaming || (_streamEnded.load() && !_restartPending.load());
}

bool AudioPlayer::isOver() const
{
    // A player whose play2d failed never becomes ready; _removeByEngine marks it instead.
    if (!_ready.load())
        return false;
    const bool overWhenStopped = isOverWhenStopped();
    if (_endCheckProbe)
        _endCheckProbe();
    if (!overWhenStopped)
        return false;
    ALint sourceState = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
    return sourceState == AL_STOPPED;
}

void AudioPlayer::setPaused(bool paused)
{
    // Keeps a refill pass from restarting the source between the flag and the pause.
    std::lock_guard<std::mutex> refillLock(_refillMutex);
    _paused = paused;
    if (paused) {
        alSourcePause(_source);
        return;
    }
    ALint sourceState = 0;
    alGetSourcei(_source, AL_SOURCE_STATE, &sourceState);
    if (sourceState != AL_STOPPED) {
        alSourcePlay(_source);
    } else if (_restartPending) {
        alSourcePlay(_source);
        _restartPending = false;
    }
    // A stream that ran dry and was not refilled yet is started again by
    // the rotate thread's next pass.
    wakeupRotateThread();
}

void AudioPlayer::holdRefills(bool held)
{
    std::lock_guard<std::mutex> refillLock(_refillMutex);
    _refillsHeld = held;
}

void AudioPlayer::wakeupRotateThread()
{
    // Set before notifying, so a thread that is not waiting yet still sees it.
    _wakeupFlag = true;
    _sleepCondition.notify_all();
}

bool AudioPlayer::setLoop(bool loop)
{
    if (_destroyed.load())
        return false;
    _loop = loop;
    return true;
}

// Takes effect at the next refill, so chunks already queued are heard first.
bool AudioPlayer::setTime(float time)
{
    if (_destroyed.load() || time < 0.0f || time >= _cache->getDuration())
        return false;
    _currentTime = time;
    // Set after the time, so the thread that takes the flag finds the new position.
    _timeDirty = true;
    return true;
}

} // namespace experimental
} // namespace e2d
