/*
 * Turns simple play, stop and volume calls into calls on the audio manager for music and on the
 * sound engine for effects. The constructor fills file-scope pointers to the manager, its engine
 * and a buffer manager built on that engine, and the methods use those pointers unchecked. They
 * are therefore valid only between sharedEngine() and end(). An effect passes through two steps:
 * the buffer manager maps the path to a buffer number, then the engine plays that buffer and
 * returns the id that stop, pause and resume take.
 */
#include "audio/SimpleAudioPlatform.h"

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"

#include <mutex>

namespace {
std::mutex s_simpleEngineClassMutex; // guards the shared instance's creation and end
SimpleAudioPlatform* s_sharedEngine = nullptr;
CDAudioManager* s_audioManager = nullptr;     // not owned: the manager class owns it
std::shared_ptr<CDSoundEngine> s_soundEngine; // the manager's engine
std::unique_ptr<CDBufferManager> s_bufferManager;
} // namespace

SimpleAudioPlatform* SimpleAudioPlatform::sharedEngine()
{
    std::lock_guard<std::mutex> lock(s_simpleEngineClassMutex);
    // The constructor runs with the class mutex held. The mutex is not recursive, so nothing the
    // constructor reaches may call sharedEngine() or end().
    if (!s_sharedEngine)
        s_sharedEngine = new SimpleAudioPlatform();
    return s_sharedEngine;
}

// The instance is detached under the lock and torn down outside it. The buffer manager goes before
// this file's engine reference, because it was built on that engine, and both go before the
// manager itself is ended. With no instance the deletes and resets do nothing, but the manager is
// still ended.
void SimpleAudioPlatform::end()
{
    SimpleAudioPlatform* engine = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_simpleEngineClassMutex);
        engine = s_sharedEngine;
        s_sharedEngine = nullptr;
    }
    s_audioManager = nullptr;
    s_bufferManager.reset();
    s_soundEngine.reset();
    CDAudioManager::end();
    delete engine;
}

SimpleAudioPlatform::SimpleAudioPlatform()
{
    s_audioManager = CDAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    s_bufferManager = std::make_unique<CDBufferManager>(s_soundEngine);
    _mute = false;
    _enabled = true;
}

// When end() deletes the instance these pointers are already empty and nothing is left to release
// here.
SimpleAudioPlatform::~SimpleAudioPlatform()
{
    s_audioManager = nullptr;
    s_soundEngine.reset();
    s_bufferManager.reset();
}

void SimpleAudioPlatform::preloadBackgroundMusic(const std::string& filePath)
{
    s_audioManager->preloadBackgroundMusic(filePath);
}

// Without a loop argument music repeats, unlike the facade's own default of playing once.
void SimpleAudioPlatform::playBackgroundMusic(const std::string& filePath)
{
    s_audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioPlatform::playBackgroundMusic(const std::string& filePath, bool loop)
{
    s_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioPlatform::stopBackgroundMusic()
{
    s_audioManager->stopBackgroundMusic();
}

void SimpleAudioPlatform::pauseBackgroundMusic()
{
    s_audioManager->pauseBackgroundMusic();
}

void SimpleAudioPlatform::resumeBackgroundMusic()
{
    s_audioManager->resumeBackgroundMusic();
}

void SimpleAudioPlatform::rewindBackgroundMusic()
{
    s_audioManager->rewindBackgroundMusic();
}

bool SimpleAudioPlatform::isBackgroundMusicPlaying()
{
    return s_audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioPlatform::willPlayBackgroundMusic()
{
    return s_audioManager->willPlayBackgroundMusic();
}

ALuint SimpleAudioPlatform::playEffect(const std::string& filePath, bool loop)
{
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

// The local soundId is a buffer number, not the id returned to the caller. Passing the former to
// stopEffect would address something else. A file that gives no buffer (-1) yields kCDMuteCode and
// the engine is not asked to play.
ALuint SimpleAudioPlatform::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1)
        return kCDMuteCode;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

// Takes the value playEffect returned and hands it on unfiltered, kCDMuteCode included.
void SimpleAudioPlatform::stopEffect(ALuint soundId)
{
    s_soundEngine->stopSound(soundId);
}

void SimpleAudioPlatform::pauseEffect(ALuint soundId)
{
    s_soundEngine->pauseSound(soundId);
}

void SimpleAudioPlatform::resumeEffect(ALuint soundId)
{
    s_soundEngine->resumeSound(soundId);
}

void SimpleAudioPlatform::stopAllEffects()
{
    s_soundEngine->stopAllSounds();
}

void SimpleAudioPlatform::pauseAllEffects()
{
    s_soundEngine->pauseAllSounds();
}

void SimpleAudioPlatform::resumeAllEffects()
{
    s_soundEngine->resumeAllSounds();
}

// Makes the same request as playEffect and drops the result, so a failed load is not reported to
// the caller.
void SimpleAudioPlatform::preloadEffect(const std::string& filePath)
{
    s_bufferManager->bufferForFile(filePath, true);
}

void SimpleAudioPlatform::unloadEffect(const std::string& filePath)
{
    s_bufferManager->releaseBufferForFile(filePath);
}

// Only a change reaches the manager. The comparison is with this object's own flag, which starts
// false, so setMute(false) on a new instance forwards nothing.
void SimpleAudioPlatform::setMute(bool mute)
{
    if (mute == _mute)
        return;
    _mute = mute;
    s_audioManager->setMute(mute);
}

void SimpleAudioPlatform::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    s_audioManager->setEnabled(enabled);
}

// Nothing is cached here: the value is read from the manager's music source at each call.
float SimpleAudioPlatform::backgroundMusicVolume()
{
    return s_audioManager->backgroundMusic()->volume();
}

void SimpleAudioPlatform::setBackgroundMusicVolume(float volume)
{
    s_audioManager->backgroundMusic()->setVolume(volume);
}

float SimpleAudioPlatform::effectsVolume()
{
    return s_soundEngine->masterGain();
}

// Sets one gain for the whole engine, separate from the gain given to playEffect for a single
// sound.
void SimpleAudioPlatform::setEffectsVolume(float volume)
{
    s_soundEngine->setMasterGain(volume);
}

// Hands out a source object for the caller to control, without playing it here; null when the file
// gives no buffer.
std::shared_ptr<CDSoundSource> SimpleAudioPlatform::soundSourceForFile(const std::string& filePath)
{
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1)
        return nullptr;
    return s_soundEngine->soundSourceForSound(soundId, 0);
}
