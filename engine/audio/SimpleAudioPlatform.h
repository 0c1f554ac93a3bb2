#pragma once
// The object behind the simple audio engine's facade: a shared instance that
// turns each call into calls on the audio manager (music) and on the sound
// engine through a buffer manager (effects, all in source group 0). It runs
// wherever OpenAL does, so it is not part of a platform port. Effect ids are
// the names of the sound engine's sources, or kCDMuteCode / kCDNoSourceCode.
//
// Threads: the shared instance is created under a class mutex; everything
// else is main-thread only.

#include <AL/al.h>

#include <memory>
#include <string>

class CDAudioManager;
class CDBufferManager;
class CDSoundEngine;
class CDSoundSource;

class SimpleAudioPlatform {
public:
    static SimpleAudioPlatform* sharedEngine();
    // Releases the shared instance, the buffer manager and the shared audio
    // manager (and with it the sound engine and the music players).
    static void end();

    ~SimpleAudioPlatform();

    void preloadBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath);
    void playBackgroundMusic(const std::string& filePath, bool loop);
    void stopBackgroundMusic();
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool isBackgroundMusicPlaying();
    bool willPlayBackgroundMusic();

    ALuint playEffect(const std::string& filePath, bool loop);
    ALuint playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain);
    void stopEffect(ALuint soundId);
    void pauseEffect(ALuint soundId);
    void resumeEffect(ALuint soundId);
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    void preloadEffect(const std::string& filePath);
    void unloadEffect(const std::string& filePath);

    bool mute() const { return _mute; }
    void setMute(bool mute);
    bool enabled() const { return _enabled; }
    void setEnabled(bool enabled);
    float backgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float effectsVolume();
    void setEffectsVolume(float volume);
    std::shared_ptr<CDSoundSource> soundSourceForFile(const std::string& filePath);

private:
    SimpleAudioPlatform();

    bool _mute = false;
    bool _enabled = true;
};
