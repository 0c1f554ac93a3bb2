/*
 * Steers one OpenAL source, keeping the error code that follows its OpenAL calls in _lastError for
 * the caller to read. Mute sits on top of the gain: while muted, gain and setGain work on the
 * stored _preMuteGain and leave the source alone. Attaching a sound, reading its duration and the
 * release on destruction go through the engine pointer, which this object does not own.
 */
#include "audio/CDSoundSource.h"

#include "audio/AudioNotificationCenter.h"
#include "audio/CDSoundEngine.h"

#include <AL/alc.h>

CDSoundSource::CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine)
    : _sourceId(sourceId), _sourceIndex(sourceIndex), _engine(engine)
{
    alGetSourcef(_sourceId, AL_GAIN, &_preMuteGain);
    _lastError = alGetError();
}

CDSoundSource::~CDSoundSource()
{
    if (_engine)
        _engine->_soundSourcePreRelease(this);
}

float CDSoundSource::pitch()
{
    float value = 0.0f;
    alGetSourcef(_sourceId, AL_PITCH, &value);
    _lastError = alGetError();
    return value;
}

void CDSoundSource::setPitch(float pitch)
{
    alSourcef(_sourceId, AL_PITCH, pitch);
    _lastError = alGetError();
}

float CDSoundSource::gain()
{
    if (_mute)
        return _preMuteGain;
    float value = 0.0f;
    alGetSourcef(_sourceId, AL_GAIN, &value);
    _lastError = alGetError();
    return value;
}

void CDSoundSource::setGain(float gain)
{
    if (_mute) {
        _preMuteGain = gain;
        return;
    }
    alSourcef(_sourceId, AL_GAIN, gain);
    _lastError = alGetError();
}

float CDSoundSource::pan()
{
    float position[3] = {};
    alGetSourcefv(_sourceId, AL_POSITION, position);
    _lastError = alGetError();
    // setPan writes the pan to the x axis and keeps y and z at 0, so x alone gives it back.
    return position[0];
}

void CDSoundSource::setPan(float pan)
{
    alSource3f(_sourceId, AL_POSITION, pan, 0.0f, 0.0f);
    _lastError = alGetError();
}

bool CDSoundSource::looping()
{
    ALint value = 0;
    alGetSourcei(_sourceId, AL_LOOPING, &value);
    _lastError = alGetError();
    return value != 0;
}

void CDSoundSource::setLooping(bool looping)
{
    alSourcei(_sourceId, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    _lastError = alGetError();
}

bool CDSoundSource::isPlaying()
{
    ALint state = 0;
    alGetSourcei(_sourceId, AL_SOURCE_STATE, &state);
    _lastError = alGetError();
    return state == AL_PLAYING;
}

void CDSoundSource::setSoundId(int soundId)
{
    _engine->_soundSourceAttachToBuffer(this, soundId);
}

float CDSoundSource::durationInSeconds()
{
    return _engine->bufferDurationInSeconds(_soundId);
}

bool CDSoundSource::play()
{
    if (!_enabled)
        return false;
    // Drops an error left by an earlier call, so the check below judges alSourcePlay alone.
    alGetError();
    alSourcePlay(_sourceId);
    _lastError = alGetError();
    if (_lastError == AL_NO_ERROR)
        return true;
    // Only a failure without a current context is posted; any other shows in lastError alone.
    if (alcGetCurrentContext() == nullptr)
        e2d::AudioNotificationCenter::shared().post(CDSoundEngine::kCDN_BadAlContext);
    return false;
}

bool CDSoundSource::stop()
{
    alSourceStop(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::pause()
{
    alSourcePause(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

bool CDSoundSource::rewind()
{
    alSourceRewind(_sourceId);
    _lastError = alGetError();
    return _lastError == AL_NO_ERROR;
}

void CDSoundSource::setMute(bool mute)
{
    if (mute == _mute)
        return;
    if (mute) {
        // The flag must be set last, since gain and setGain bypass the source once _mute is true:
        // a gain of 0.8 is saved here, then the source goes to 0.
        _preMuteGain = gain();
        setGain(0.0f);
        _mute = true;
    } else {
        // Cleared first so that setGain reaches the source; a setGain(0.5) made while muted takes
        // effect now.
        _mute = false;
        setGain(_preMuteGain);
    }
}

void CDSoundSource::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    // Enabling again does not restart what was stopped here.
    if (!_enabled)
        stop();
}
