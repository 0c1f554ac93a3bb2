/*
 * Decodes one sound file on a worker and keeps the result for its players: a small file becomes
 * one OpenAL buffer, a large one just its opening chunks. readDataTask settles _state first, then
 * runs the waiting play callbacks on the worker and posts the load callbacks to the engine thread,
 * and sets _loadingFinished last. The destructor waits for that flag, or for the skip flag, before
 * it frees what the task may still be writing.
 */
#include "audio/AudioCache.h"

#include "audio/AudioDecoder.h"
#include "base/Scheduler.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace e2d {
namespace experimental {

namespace {
std::atomic<uint32_t> s_audioCacheIdCounter{0};
}

AudioCache::AudioCache() : _destroyed(std::make_shared<std::atomic<bool>>(false)), _id(++s_audioCacheIdCounter) {}

AudioCache::~AudioCache()
{
    _destroyed->store(true);
    // The wait ends only when the task has finished or been marked as skipped; setting _destroyed
    // first makes a running whole-file decode stop after its current read step.
    while (!_loadingFinished.load() && !_skipReadTask.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    {
        // _loadingFinished is set while the task still holds this mutex, so taking it here waits
        // until the task has let go of the member.
        std::lock_guard<std::mutex> waitForDecode(_readTaskMutex);
    }
    if (_bufferId != ALuint(-1)) {
        if (_state.load() == State::READY) {
            if (alIsBuffer(_bufferId))
                alDeleteBuffers(1, &_bufferId);
        } else {
            std::printf("W/AudioCache (167): AudioCache (%p), id=%u, buffer isn't ready, state=%d\n",
                        static_cast<void*>(this), _id, int(_state.load()));
        }
    }
    // OpenAL copied the data at upload, so nothing reads the block any more.
    std::free(_pcmData);
    if (_queBufferFrames > 0) {
        for (char*& chunk : _queueBuffers) {
            std::free(chunk);
            chunk = nullptr;
        }
    }
}

void AudioCache::readDataTask(unsigned int /*selfId*/)
{
    std::lock_guard<std::mutex> decodeLock(_readTaskMutex);
    _state = State::LOADING;

    AudioDecoder decoder;
    bool generatedBuffer = false;
    do {
        if (!decoder.open(_fullPath.c_str()))
            break;
        const uint32_t originalTotalFrames = decoder.getTotalFrames();
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        const uint32_t sampleRate = decoder.getSampleRate();
        const uint32_t channelCount = decoder.getChannelCount();

        _format = channelCount > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
        _sampleRate = ALsizei(sampleRate);
        _duration = float(originalTotalFrames) / float(sampleRate);
        _totalFrames = originalTotalFrames;
        // Widened to 64 bits before multiplying. At 44100 Hz stereo a frame is 4 bytes, so the 1
        // MiB limit holds 262144 frames, about 5.9 seconds; anything longer is streamed.
        uint64_t dataSize = uint64_t(originalTotalFrames) * bytesPerFrame;

        if (dataSize > IN_MEMORY_LIMIT) {
            // A tenth of a second: 4410 frames at 44100 Hz, or 17640 bytes in stereo. A rate below
            // 10 Hz gives 0 and fails, since 0 also stands for not streaming.
            _queBufferFrames = uint32_t(float(sampleRate) * 0.1f);
            if (_queBufferFrames == 0) {
                std::puts("E/AudioCache (318): (_queBufferFrames == 0) failed, message: _queBufferFrames == 0");
                break;
            }
            const uint32_t queBufferBytes = _queBufferFrames * bytesPerFrame;
            bool allocated = true;
            for (int index = 0; index < QUEUE_BUFFER_COUNT; ++index) {
                _queueBuffers[index] = static_cast<char*>(std::malloc(queBufferBytes));
                if (!_queueBuffers[index]) {
                    allocated = false;
                    break;
                }
                _queueBufferSizes[index] = ALsizei(queBufferBytes);
                decoder.readFixedFrames(_queBufferFrames, _queueBuffers[index]);
            }
            // If a chunk is missing the state stays LOADING, and the end of the task turns that
            // into FAILED; the chunks already made are freed by the destructor.
            if (allocated)
                _state = State::READY;
            break;
        }

        // The file may hold frames past the length it reports; they count.
        const uint32_t readStep = std::min(uint32_t(float(sampleRate) * 0.1f * 3), originalTotalFrames);
        if (readStep == 0)
            break;
        // Reading on from the reported end collects any surplus first, because the block must be
        // allocated at its final size.
        if (!decoder.seek(originalTotalFrames)) {
            std::printf("E/AudioCache (227): (!decoder.seek(totalFrames)) failed, message: AudioDecoder::seek(%u) "
                        "error\n",
                        originalTotalFrames);
            break;
        }
        std::vector<char> extraFrames;
        {
            std::vector<char> scratch(size_t(readStep) * bytesPerFrame);
            for (;;) {
                uint32_t got = decoder.read(readStep, scratch.data());
                if (got == 0)
                    break;
                // Extra frames can only grow the block up to the in-memory limit.
                if (dataSize + extraFrames.size() + uint64_t(got) * bytesPerFrame > IN_MEMORY_LIMIT * 2ull)
                    break;
                extraFrames.insert(extraFrames.end(), scratch.begin(), scratch.begin() + size_t(got) * bytesPerFrame);
            }
        }
        const uint32_t extraFrameCount = uint32_t(extraFrames.size() / bytesPerFrame);
        if (extraFrameCount > 0) {
            _totalFrames = originalTotalFrames + extraFrameCount;
            dataSize = uint64_t(_totalFrames) * bytesPerFrame;
        }
        if (!decoder.seek(0)) {
            std::puts("E/AudioCache (259): (!decoder.seek(0)) failed, message: AudioDecoder::seek(0) failed!");
            break;
        }
        _pcmData = static_cast<char*>(std::calloc(size_t(dataSize), 1));
        if (!_pcmData)
            break;
        // The surplus goes behind the space for the reported frames, which the loop below fills
        // from the front; calloc leaves silence where the decoder delivers too little.
        if (!extraFrames.empty())
            std::memcpy(_pcmData + (dataSize - extraFrames.size()), extraFrames.data(), extraFrames.size());

        // Clears any older error, so the check below sees that of alGenBuffers alone.
        alGetError();
        alGenBuffers(1, &_bufferId);
        ALenum error = alGetError();
        if (error != AL_NO_ERROR) {
            _bufferId = ALuint(-1);
            std::printf("E/AudioCache (272): %s: attaching audio to buffer fail: %x\n",
                        "void e2d::experimental::AudioCache::readDataTask(unsigned int)", error);
            break;
        }
        generatedBuffer = true;
        if (_destroyed->load())
            break;

        // Without zero-copy buffers the whole file is decoded first and then
        // handed to OpenAL; players start once the upload is done.
        uint32_t remaining = originalTotalFrames;
        while (remaining > 0 && !_destroyed->load()) {
            uint32_t step = std::min(remaining, readStep);
            uint32_t got = decoder.read(step, _pcmData + size_t(_framesRead.load()) * bytesPerFrame);
            if (got == 0)
                break;
            _framesRead += got;
            remaining -= got;
        }
        if (_destroyed->load())
            break;
        // Added only after the loop, because _framesRead is also its write position: counting the
        // surplus earlier would shift the decoded frames.
        _framesRead += extraFrameCount;

        alBufferData(_bufferId, _format, _pcmData, ALsizei(dataSize), _sampleRate);
        error = alGetError();
        if (error != AL_NO_ERROR) {
            std::printf("E/AudioCache (272): %s: attaching audio to buffer fail: %x\n",
                        "void e2d::experimental::AudioCache::readDataTask(unsigned int)", error);
            break;
        }
        std::free(_pcmData);
        _pcmData = nullptr;
        _state = State::READY;
    } while (false);

    decoder.close();
    // The state is final before any callback runs: a load callback added on
    // the main thread after the hand-back was posted must see it and run at
    // once instead of waiting in a list nobody empties again.
    if (_state.load() != State::READY) {
        _state = State::FAILED;
        if (generatedBuffer && _bufferId != ALuint(-1) && alIsBuffer(_bufferId)) {
            alDeleteBuffers(1, &_bufferId);
            _bufferId = ALuint(-1);
        }
    }
    invokingPlayCallbacks();
    invokingLoadCallbacks();
    _loadingFinished = true;
}

void AudioCache::addPlayCallback(const std::function<void()>& callback)
{
    // The state is read under the lock. A callback stored while LOADING is in the list before the
    // worker locks it to run and empty it, and a later one sees the final state and runs at once,
    // so none is lost or run twice.
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        _playCallbacks.push_back(callback);
        break;
    case State::READY:
    case State::FAILED:
        // Runs with the mutex held, so the callback must not add another play callback to this
        // cache. It runs after a failure too and has to check the state itself.
        callback();
        break;
    default:
        std::printf("E/AudioCache (374): Invalid state: %d\n", int(_state.load()));
        break;
    }
}

void AudioCache::invokingPlayCallbacks()
{
    std::lock_guard<std::mutex> lock(_playCallbackMutex);
    for (auto& callback : _playCallbacks)
        callback();
    _playCallbacks.clear();
}

void AudioCache::addLoadCallback(const std::function<void(bool)>& callback)
{
    switch (_state.load()) {
    case State::INITIAL:
    case State::LOADING:
        _loadCallbacks.push_back(callback);
        break;
    case State::READY:
        callback(true);
        break;
    case State::FAILED:
        callback(false);
        break;
    default:
        std::printf("E/AudioCache (408): Invalid state: %d\n", int(_state.load()));
        break;
    }
}

void AudioCache::invokingLoadCallbacks()
{
    if (_destroyed->load())
        return;
    if (!_scheduler)
        return;
    // The posted function keeps its own share of the flag, so it can ask whether the cache is gone
    // without touching the cache.
    std::shared_ptr<std::atomic<bool>> isDestroyed = _destroyed;
    AudioCache* cache = this;
    _scheduler->performFunctionInEngineThread([isDestroyed, cache]() {
        if (isDestroyed->load())
            return;
        // The state is final by now: the task ended before this ran.
        const bool succeeded = cache->_state.load() == State::READY;
        // A callback may add another load callback: the state is final, so that one runs at once
        // and the list being walked does not grow. It must not destroy the cache.
        for (auto& callback : cache->_loadCallbacks)
            callback(succeeded);
        cache->_loadCallbacks.clear();
    });
}

} // namespace experimental
} // namespace e2d
