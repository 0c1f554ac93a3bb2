#pragma once
// The older audio interface: one background-music track and any number of
// short effects, each addressed by file name. A process-wide facade that
// resolves names to full paths, remembers whether any file was ever named
// (until then every other call does nothing) and forwards to the platform
// object. Main thread only.

namespace SimpleSound {

class SimpleAudioEngine {
public:
    // Created on first use; null when that allocation fails.
    static SimpleAudioEngine* getInstance();
    // Deletes the facade and, when a file was ever named, the platform side.
    static void end();

    virtual void preloadBackgroundMusic(const char* filePath);
    virtual void playBackgroundMusic(const char* filePath, bool loop = false);
    // releaseData is ignored: the music player is kept either way.
    virtual void stopBackgroundMusic(bool releaseData = false);
    virtual void pauseBackgroundMusic();
    virtual void resumeBackgroundMusic();
    virtual void rewindBackgroundMusic();
    virtual bool willPlayBackgroundMusic();
    virtual bool isBackgroundMusicPlaying();
    virtual float getBackgroundMusicVolume();
    virtual void setBackgroundMusicVolume(float volume);
    virtual float getEffectsVolume();
    virtual void setEffectsVolume(float volume);
    virtual unsigned int playEffect(const char* filePath, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                                    float gain = 1.0f);
    virtual void pauseEffect(unsigned int soundId);
    virtual void pauseAllEffects();
    virtual void resumeEffect(unsigned int soundId);
    virtual void resumeAllEffects();
    virtual void stopEffect(unsigned int soundId);
    virtual void stopAllEffects();
    virtual void preloadEffect(const char* filePath);
    virtual void unloadEffect(const char* filePath);
    virtual ~SimpleAudioEngine() {}

protected:
    SimpleAudioEngine() = default;
};

} // namespace SimpleSound
