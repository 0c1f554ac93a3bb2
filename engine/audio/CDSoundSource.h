#pragma once
// One sound-engine source held by a caller that wants to steer a sound
// itself (pitch, pan, gain, looping, play/stop). While the object lives its
// source is locked: the engine never hands it to another effect. The engine
// must outlive the object. Main thread only.

#include "audio/CDAudioInterruptProtocol.h"

#include <AL/al.h>

class CDSoundEngine;

class CDSoundSource : public CDAudioInterruptProtocol {
public:
    CDSoundSource(ALuint sourceId, int sourceIndex, CDSoundEngine* engine);
    ~CDSoundSource() override;
    CDSoundSource(const CDSoundSource&) = delete;
    CDSoundSource& operator=(const CDSoundSource&) = delete;

    float pitch();
    void setPitch(float pitch);
    float gain();
    void setGain(float gain);
    float pan();
    void setPan(float pan);
    bool looping();
    void setLooping(bool looping);
    bool isPlaying();

    int soundId() const { return _soundId; }
    void setSoundId(int soundId);
    float durationInSeconds();
    ALenum lastError() const { return _lastError; }

    bool play();
    bool stop();
    bool pause();
    bool rewind();

    bool mute() const override { return _mute; }
    void setMute(bool mute) override;
    bool enabled() const override { return _enabled; }
    void setEnabled(bool enabled) override;

    ALuint sourceId() const { return _sourceId; }
    int sourceIndex() const { return _sourceIndex; }

private:
    ALenum _lastError = AL_NO_ERROR;
    ALuint _sourceId;
    int _sourceIndex;
    CDSoundEngine* _engine;
    int _soundId = -1;
    float _preMuteGain = 1.0f;
    bool _enabled = true;
    bool _mute = false;

    friend class CDSoundEngine;
};
