/*
 * Streams one sound file through an OpenAL source in chunks of about a tenth of a second. A
 * successful open sets up the source, its buffers and a worker thread; play fills the queue, and
 * the worker then takes back played buffers, refills them, loops the file and reports the end.
 * _mutex guards the file, the queue and the counters that callers and worker share. The playback
 * position is _playedFrames, the frames before the head of the queue, plus OpenAL's offset into
 * the queue.
 */
#include "audio/LongSoundPlayer.h"

#include "audio/AudioOutputDevice.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"

#include <AL/alc.h>

#include <chrono>

namespace e2d {

LongSoundPlayer::LongSoundPlayer() = default;

LongSoundPlayer::~LongSoundPlayer()
{
    {
        // Set under the mutex so the worker cannot miss it between testing _quit and going to
        // wait. The lock must be gone before the join, as the worker needs it to wake up.
        std::lock_guard<std::mutex> lock(_mutex);
        _quit = true;
    }
    _wake.notify_all();
    if (_thread.joinable())
        _thread.join();
    // Only after the join, because the worker uses the source and buffers until it ends. The
    // source goes first, since OpenAL refuses to delete a buffer still attached to one.
    if (_source) {
        alSourceStop(_source);
        alSourcei(_source, AL_BUFFER, 0);
        alDeleteSources(1, &_source);
        alDeleteBuffers(BUFFER_COUNT, _buffers);
        alGetError();
    }
}

bool LongSoundPlayer::open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (_source || _file.isOpen())
        return false; // one file per player
    if (_file.open(path) != 0)
        return false;
    const SoundFile::DataFormat& format = _file.fileDataFormat();
    if (format.channelsPerFrame > 2 || _file.lengthFrames() <= 0) {
        log("LongSoundPlayer: refused %s: %s", path.c_str(),
            format.channelsPerFrame > 2 ? "more than two channels" : "no frames");
        _file.close();
        return false;
    }
    if (!alcGetCurrentContext()) {
        // A machine without an output has been told so once already.
        if (!AudioOutputDevice::knownAbsent())
            log("LongSoundPlayer: refused %s: no audio context", path.c_str());
        _file.close();
        return false;
    }
    _format = format.channelsPerFrame == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    _sampleRate = uint32_t(format.sampleRate);
    _bytesPerFrame = 2 * format.channelsPerFrame;
    _totalFrames = _file.lengthFrames();
    // At 44100 Hz this gives 4410 frames, so a stereo file gets 8820 samples of scratch. The
    // minimum of 1 keeps the scratch from being empty at rates below 10 Hz.
    const uint32_t chunkFrames = _sampleRate / 10 > 0 ? _sampleRate / 10 : 1;
    _scratch.assign(size_t(chunkFrames) * format.channelsPerFrame, 0);

    alGetError();
    alGenSources(1, &_source);
    if (alGetError() != AL_NO_ERROR) {
        log("LongSoundPlayer: refused %s: no OpenAL source left", path.c_str());
        _source = 0;
        _file.close();
        return false;
    }
    alGenBuffers(BUFFER_COUNT, _buffers);
    if (alGetError() != AL_NO_ERROR) {
        alDeleteSources(1, &_source);
        _source = 0;
        _file.close();
        return false;
    }
    // A volume set before open was only stored, so it is applied now.
    alSourcef(_source, AL_GAIN, _volume);
    // Started last, when everything it uses is set up; it then blocks on _mutex until open
    // returns.
    _thread = std::thread(&LongSoundPlayer::streamLoop, this);
    return true;
}

// Decodes the next chunk into the buffer and queues it; the caller holds _mutex. At the end of the
// file it rewinds if loops are left. A negative _loopsLeft is not counted down and so repeats
// forever, while 2 gives three passes in all. Returns false and sets _ended when nothing more can
// be decoded.
bool LongSoundPlayer::fillAndQueue(ALuint buffer)
{
    const uint32_t chunkFrames = uint32_t(_scratch.size() / (_bytesPerFrame / 2));
    long got = _file.readFrames16(chunkFrames, _scratch.data());
    if (got <= 0 && _loopsLeft != 0) {
        if (_loopsLeft > 0)
            --_loopsLeft;
        _file.seekFrame(0);
        _decodePosition = 0;
        got = _file.readFrames16(chunkFrames, _scratch.data());
    }
    if (got <= 0) {
        _ended = true;
        return false;
    }
    _decodePosition += got;
    alBufferData(buffer, _format, _scratch.data(), ALsizei(got * _bytesPerFrame), ALsizei(_sampleRate));
    alSourceQueueBuffers(_source, 1, &buffer);
    // The frames really read, which may be fewer than a chunk at the end of the file, keep the
    // position exact.
    _queuedFrames.push_back(got);
    return true;
}

void LongSoundPlayer::resetQueue()
{
    // Setting the buffer to 0 empties the whole queue at once, which OpenAL allows only on a
    // source that is not playing or paused. Callers set the position themselves.
    alSourceStop(_source);
    alSourcei(_source, AL_BUFFER, 0);
    alGetError();
    _queuedFrames.clear();
}

bool LongSoundPlayer::prepareToPlay()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_source)
        return false;
    // A queue kept by pause is left as it is, so playback resumes in place. An empty one, as after
    // stop or the end, is filled from the file's current position with a fresh loop count.
    if (_queuedFrames.empty()) {
        _ended = false;
        _loopsLeft = _loops;
        for (ALuint buffer : _buffers)
            if (!fillAndQueue(buffer))
                break;
    }
    return true;
}

bool LongSoundPlayer::play()
{
    // prepareToPlay takes the mutex itself and the mutex is not recursive, so it has to run before
    // the lock below.
    if (!prepareToPlay())
        return false;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        alSourcePlay(_source);
        _playing = alGetError() == AL_NO_ERROR;
    }
    _wake.notify_all();
    return isPlaying();
}

void LongSoundPlayer::pause()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_source)
        return;
    alSourcePause(_source);
    alGetError();
    // While this is false the worker neither refills nor restarts the source; otherwise it would
    // undo the pause on its next pass.
    _playing = false;
}

void LongSoundPlayer::stop()
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_source)
        return;
    // The position stays where playback was; the next play goes on from it.
    ALint offset = 0;
    // Read before resetQueue, because stopping the source sets its offset back to 0. The sum can
    // pass the end when a loop is already queued: with 44100 frames in the file, 39690 played and
    // an offset of 5000 give 590.
    alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    const int64_t position = (_playedFrames + offset) % (_totalFrames > 0 ? _totalFrames : 1);
    resetQueue();
    _file.seekFrame(position);
    _decodePosition = position;
    _playedFrames = position;
    _playing = false;
}

bool LongSoundPlayer::isPlaying() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    // This is the player's own flag, so a moment when the queue runs dry still counts as playing.
    return _playing;
}

double LongSoundPlayer::duration() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _sampleRate ? double(_totalFrames) / _sampleRate : 0.0;
}

double LongSoundPlayer::currentTime() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    if (!_source || _sampleRate == 0)
        return 0.0;
    ALint offset = 0;
    if (!_queuedFrames.empty())
        alGetSourcei(_source, AL_SAMPLE_OFFSET, &offset);
    return double((_playedFrames + offset) % (_totalFrames > 0 ? _totalFrames : 1)) / _sampleRate;
}

void LongSoundPlayer::setCurrentTime(double seconds)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (!_source)
            return;
        int64_t frame = int64_t(seconds * _sampleRate);
        if (frame < 0)
            frame = 0;
        if (frame > _totalFrames)
            frame = _totalFrames;
        // Chunks decoded for the old position must go before the seek. If playing, the queue is
        // refilled here at once; if not, the next play does it.
        resetQueue();
        _file.seekFrame(frame);
        _decodePosition = frame;
        _playedFrames = frame;
        _ended = false;
        if (_playing) {
            for (ALuint buffer : _buffers)
                if (!fillAndQueue(buffer))
                    break;
            alSourcePlay(_source);
            alGetError();
        }
    }
    _wake.notify_all();
}

float LongSoundPlayer::volume() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _volume;
}

void LongSoundPlayer::setVolume(float volume)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _volume = volume;
    if (_source)
        alSourcef(_source, AL_GAIN, volume);
    alGetError();
}

int64_t LongSoundPlayer::numberOfLoops() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _loops;
}

void LongSoundPlayer::setNumberOfLoops(int64_t loops)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _loops = loops;
    _loopsLeft = loops;
    // A file whose end was already decoded carries on from its start.
    if (loops != 0 && _ended && !_queuedFrames.empty())
        _ended = false;
}

void LongSoundPlayer::setFinishCallback(std::function<void(bool)> callback)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _finishCallback = std::move(callback);
}

void LongSoundPlayer::streamLoop()
{
    std::unique_lock<std::mutex> lock(_mutex);
    while (!_quit) {
        bool finished = false;
        if (_playing) {
            ALint processed = 0;
            alGetSourcei(_source, AL_BUFFERS_PROCESSED, &processed);
            while (processed-- > 0) {
                ALuint buffer = 0;
                alSourceUnqueueBuffers(_source, 1, &buffer);
                if (!_queuedFrames.empty()) {
                    // Buffers come back in the order they were queued, so the front entry is the
                    // length of this one. With 44100 frames in the file, 39690 + 4410 wraps to 0.
                    _playedFrames = (_playedFrames + _queuedFrames.front()) % (_totalFrames > 0 ? _totalFrames : 1);
                    _queuedFrames.pop_front();
                }
                // Once the end is decoded, returned buffers stay out and the queue drains to
                // empty.
                if (!_ended)
                    fillAndQueue(buffer);
            }
            ALint state = 0;
            alGetSourcei(_source, AL_SOURCE_STATE, &state);
            if (_queuedFrames.empty() && _ended) {
                // Played out: back to the start, as a fresh player would be.
                resetQueue();
                _file.seekFrame(0);
                _decodePosition = 0;
                _playedFrames = 0;
                _playing = false;
                finished = true;
            } else if (state != AL_PLAYING && !_queuedFrames.empty()) {
                // The queue ran dry for a moment: carry on.
                alSourcePlay(_source);
            }
            alGetError();
        }
        if (finished && _finishCallback) {
            // Copied because setFinishCallback may replace the member once the lock is released.
            // The lock is released so that a callback run directly on this thread can call the
            // player's methods.
            std::function<void(bool)> callback = _finishCallback;
            lock.unlock();
            Scheduler* scheduler = DirectorSeam::scheduler();
            if (scheduler)
                scheduler->performFunctionInEngineThread([callback]() { callback(true); });
            else
                callback(true);
            lock.lock();
            // Goes back to test _quit, which may have been set while the lock was released.
            continue;
        }
        // Waiting releases the mutex to the callers. A 20 ms wait looks at a chunk of about 100 ms
        // several times, and a notify ends it early.
        _wake.wait_for(lock, std::chrono::milliseconds(20));
    }
}

} // namespace e2d
