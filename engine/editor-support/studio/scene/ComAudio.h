#pragma once
// A scene component for one sound file: background music or a sound effect,
// with a loop flag. Every sound operation goes to the process-wide simple
// audio engine. As a playable (the name "playable_extension" on a node),
// start plays the file as an effect and stop stops that effect.
//
// Leaving the scene or being removed stops what this component started:
// the music when it last started the music, and the effects it played.
// Sounds started by other components keep playing. Main thread only.

#include "2d/core/Component.h"
#include "2d/core/PlayableProtocol.h"

#include <string>
#include <vector>

namespace studio {

class ComAudio : public e2d::Component, public e2d::PlayableProtocol {
public:
    // Autoreleased, named "CCComAudio"; null when it cannot be allocated.
    static ComAudio* create();
    // The object factory's creator.
    static e2d::Ref* createInstance();

    bool init() override;
    // Reads a scene file entry (a ComponentSource): "CCBackgroundAudio"
    // preloads the music and starts it at once, "CCComAudio" preloads the
    // effect. False for an entry that does not check; a document entry with
    // an empty path, or of another class, is accepted and loads nothing.
    bool serialize(void* source) override;
    void onEnter() override;
    void onExit() override;
    void onAdd() override;
    void onRemove() override;

    // Ends the audio engine for the whole program.
    void end();

    void preloadBackgroundMusic(const char* path);
    void playBackgroundMusic();
    void playBackgroundMusic(const char* path);
    void playBackgroundMusic(const char* path, bool loop);
    void stopBackgroundMusic();
    void stopBackgroundMusic(bool releaseData);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    void rewindBackgroundMusic();
    bool willPlayBackgroundMusic();
    bool isBackgroundMusicPlaying();
    float getBackgroundMusicVolume();
    void setBackgroundMusicVolume(float volume);
    float getEffectsVolume();
    void setEffectsVolume(float volume);

    // Each returns the sound id of the effect started.
    unsigned int playEffect();
    unsigned int playEffect(const char* path);
    unsigned int playEffect(const char* path, bool loop);
    void pauseEffect(unsigned int soundId);
    void pauseAllEffects();
    void resumeEffect(unsigned int soundId);
    void resumeAllEffects();
    void stopEffect(unsigned int soundId);
    void stopAllEffects();
    void preloadEffect(const char* path);
    void unloadEffect(const char* path);

    void setFile(const char* path);
    const char* getFile();
    void setLoop(bool loop);
    bool isLoop();

    // Plays the file as an effect and remembers its id (only the last one).
    void start() override;
    // Stops the effect started last.
    void stop() override;

protected:
    ComAudio();
    ~ComAudio() override;

private:
    unsigned int trackEffect(unsigned int soundId);
    void stopOwnSounds();

    std::string _filePath;
    bool _loop = false;
    unsigned int _startedSoundId = 0;
    // Ids of the effects played through this component, each once.
    std::vector<unsigned int> _playedEffects;
};

} // namespace studio
