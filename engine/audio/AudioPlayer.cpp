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
constexpr float ROTATE_STEP_SECONDS = 0.1f;
}

AudioPlayer::AudioPlayer()
    : _id(++s_audioPlayerIdCounter)
{
}

AudioPlayer::~AudioPlayer()
{
    destroy();
    if (_streamingSource)
        alDeleteBuffers(3, _bufferIds);
}

void AudioPlayer::destroy()
{
    if (_isDestroyed.load())
        return;
    _isDestroyed = true;

    do {
        if (_audioCache) {
            if (_audioCache->getState() == AudioCache::State::INITIAL)
                break;
            while (!_audioCache->_isLoadingFinished.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        {
            std::lock_guard<std::mutex> waitForPlay(_play2dMutex);
        }
        if (_streamingSource && _rotateBufferThread) {
            while (!_isRotateThreadExited.load()) {
                _sleepCondition.notify_one();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            if (_rotateBufferThread->joinable())
                _rotateBufferThread->join();
            _rotateBufferThread.reset();
        }
    } while (false);

    alSourceStop(_alSource);
    alSourcei(_alSource, AL_BUFFER, 0);
    _removeByAudioEngine = true;
    _ready = false;
}

bool AudioPlayer::play2d()
{
    std::lock_guard<std::mutex> playLock(_play2dMutex);
    bool ok = false;
    do {
        if (_audioCache->getState() != AudioCache::State::READY) {
            std::puts("E/AudioPlayer (157): alBuffer isn't ready for play!");
            break;
        }
        alSourcei(_alSource, AL_BUFFER, 0);
        alSourcef(_alSource, AL_PITCH, 1.0f);
        alSourcef(_alSource, AL_GAIN, _volume);
        alSourcei(_alSource, AL_LOOPING, AL_FALSE);

        if (_audioCache->_queBufferFrames != 0) {
            alGetError();
            alGenBuffers(3, _bufferIds);
            ALenum error = alGetError();
            if (error != AL_NO_ERROR) {
                std::printf("E/AudioPlayer (188): %s:alGenBuffers error code:%x\n",
                            "bool e2d::experimental::AudioPlayer::play2d()", error);
                break;
            }
            for (int index = 0; index < 3; ++index) {
                alBufferData(_bufferIds[index], _audioCache->_format, _audioCache->_queBuffers[index],
                             _audioCache->_queBufferSize[index], _audioCache->_sampleRate);
            }
            _streamingSource = true;
        } else if (_loop.load()) {
            alSourcei(_alSource, AL_LOOPING, AL_TRUE);
        }

        {
            std::lock_guard<std::mutex> sleepLock(_sleepMutex);
            if (_isDestroyed.load())
                break;
            if (_streamingSource) {
                alSourceQueueBuffers(_alSource, 3, _bufferIds);
                const int startFrame = int(_audioCache->_queBufferFrames * 3 + 1);
                _rotateBufferThread =
                    std::make_unique<std::thread>(&AudioPlayer::rotateBufferThread, this, startFrame);
            } else {
                alSourcei(_alSource, AL_BUFFER, ALint(_audioCache->_alBufferId));
            }
            alGetError();
            alSourcePlay(_alSource);
        }

        ALenum error = alGetError();
        ALint state = 0;
        alGetSourcei(_alSource, AL_SOURCE_STATE, &state);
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
        _removeByAudioEngine = true;
    return ok;
}

void AudioPlayer::rotateBufferThread(int offsetFrame)
{
    AudioDecoder decoder;
    std::vector<char> scratch;
    do {
        if (!decoder.open(_audioCache->getFullPath().c_str()))
            break;
        const uint32_t framesToRead = _audioCache->_queBufferFrames;
        const uint32_t bytesPerFrame = decoder.getBytesPerFrame();
        scratch.assign(size_t(framesToRead) * bytesPerFrame, 0);
        if (offsetFrame != 0)
            decoder.seek(uint32_t(offsetFrame));

        const float duration = _audioCache->getDuration();
        bool needToExitThread = false;
        while (!_isDestroyed.load()) {
            ALint sourceState = 0;
            alGetSourcei(_alSource, AL_SOURCE_STATE, &sourceState);
            if (sourceState == AL_PLAYING) {
                ALint processed = 0;
                alGetSourcei(_alSource, AL_BUFFERS_PROCESSED, &processed);
                while (processed-- > 0) {
                    if (_timeDirty.exchange(false)) {
                        decoder.seek(uint32_t(_currTime.load() * float(decoder.getSampleRate())));
                    } else {
                        float time = _currTime.load() + ROTATE_STEP_SECONDS;
                        if (time > duration)
                            time = _loop.load() ? 0.0f : duration;
                        _currTime = time;
                    }

                    uint32_t framesRead = decoder.readFixedFrames(framesToRead, scratch.data());
                    if (framesRead == 0) {
                        if (_loop.load()) {
                            decoder.seek(0);
                            framesRead = decoder.readFixedFrames(framesToRead, scratch.data());
                        } else {
                            needToExitThread = true;
                            break;
                        }
                    }
                    ALuint bufferId = 0;
                    alSourceUnqueueBuffers(_alSource, 1, &bufferId);
                    alBufferData(bufferId, _audioCache->_format, scratch.data(), ALsizei(framesRead * bytesPerFrame),
                                 ALsizei(decoder.getSampleRate()));
                    alSourceQueueBuffers(_alSource, 1, &bufferId);
                }
            }

            std::unique_lock<std::mutex> sleepLock(_sleepMutex);
            if (_isDestroyed.load() || needToExitThread)
                break;
            if (!_needWakeupRotateThread.load())
                _sleepCondition.wait_for(sleepLock, std::chrono::milliseconds(75));
            _needWakeupRotateThread = false;
        }
    } while (false);

    decoder.close();
    _isRotateThreadExited = true;
}

void AudioPlayer::wakeupRotateThread()
{
    _needWakeupRotateThread = true;
    _sleepCondition.notify_all();
}

bool AudioPlayer::setLoop(bool loop)
{
    if (_isDestroyed.load())
        return false;
    _loop = loop;
    return true;
}

bool AudioPlayer::setTime(float time)
{
    if (_isDestroyed.load() || time < 0.0f || time >= _audioCache->getDuration())
        return false;
    _currTime = time;
    _timeDirty = true;
    return true;
}

} // namespace experimental
} // namespace e2d
