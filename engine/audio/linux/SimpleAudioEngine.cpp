/*
 * Offers music and effect playback on a global-namespace SimpleAudioEngine, a different class from
 * SimpleSound::SimpleAudioEngine. Music calls go straight to the audio manager; effect calls first
 * get a buffer number for the path and then use the sound engine. The state they need sits in this
 * file's own statics, filled by the constructor and emptied by end(), so the methods require a
 * live instance. The statics are separate from those in SimpleAudioPlatform.cpp, yet both files
 * take their manager from CDAudioManager::sharedManager().
 */
#include "audio/linux/SimpleAudioEngine.h"

#include "audio/CDAudioManager.h"
#include "audio/CDBufferManager.h"
#include "audio/CDLongAudioSource.h"
#include "audio/CDSoundEngine.h"
#include "audio/CDSoundSource.h"

#include <mutex>

namespace {
std::mutex s_simpleEngineClassMutex; // guards the shared instance's creation and end
SimpleAudioEngine* s_sharedEngine = nullptr;
CDAudioManager* s_audioManager = nullptr;     // not owned: the manager class owns it
std::shared_ptr<CDSoundEngine> s_soundEngine; // the manager's engine
std::unique_ptr<CDBufferManager> s_bufferManager;
} // namespace

SimpleAudioEngine* SimpleAudioEngine::sharedEngine()
{
    std::lock_guard<std::mutex> lock(s_simpleEngineClassMutex);
    // Creation happens inside the lock, so two threads asking at once get the same instance.
    if (!s_sharedEngine)
        s_sharedEngine = new SimpleAudioEngine();
    return s_sharedEngine;
}

// Swaps the pointer out under the lock so that sharedEngine() no longer returns the old instance,
// then releases outside it. References to the engine are dropped before CDAudioManager::end(),
// since the manager is where that engine came from. The raw manager pointer is only cleared, never
// deleted here.
void SimpleAudioEngine::end()
{
    SimpleAudioEngine* engine = nullptr;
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

// The order is fixed: the engine is obtained from the manager, and the buffer manager is
// constructed from the engine.
SimpleAudioEngine::SimpleAudioEngine()
{
    s_audioManager = CDAudioManager::sharedManager();
    s_soundEngine = s_audioManager->soundEngine();
    s_bufferManager = std::make_unique<CDBufferManager>(s_soundEngine);
    _mute = false;
    _enabled = true;
}

SimpleAudioEngine::~SimpleAudioEngine()
{
    s_audioManager = nullptr;
    s_soundEngine.reset();
    s_bufferManager.reset();
}

void SimpleAudioEngine::preloadBackgroundMusic(const std::string& filePath)
{
    s_audioManager->preloadBackgroundMusic(filePath);
}

// This overload loops the track; pass false to the other one to play it once.
void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath)
{
    s_audioManager->playBackgroundMusic(filePath, true);
}

void SimpleAudioEngine::playBackgroundMusic(const std::string& filePath, bool loop)
{
    s_audioManager->playBackgroundMusic(filePath, loop);
}

void SimpleAudioEngine::stopBackgroundMusic()
{
    s_audioManager->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    s_audioManager->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    s_audioManager->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    s_audioManager->rewindBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return s_audioManager->isBackgroundMusicPlaying();
}

bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return s_audioManager->willPlayBackgroundMusic();
}

// Plays with pitch 1, pan 0 and gain 1.
ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop)
{
    return playEffect(filePath, loop, 1.0f, 0.0f, 1.0f);
}

// Always asks for source group 0. The -1 test must come before playSound, because -1 means no
// buffer and is not a number to play.
ALuint SimpleAudioEngine::playEffect(const std::string& filePath, bool loop, float pitch, float pan, float gain)
{
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1)
        return kCDMuteCode;
    return s_soundEngine->playSound(soundId, 0, pitch, pan, gain, loop);
}

void SimpleAudioEngine::stopEffect(ALuint soundId)
{
    s_soundEngine->stopSound(soundId);
}

void SimpleAudioEngine::pauseEffect(ALuint soundId)
{
    s_soundEngine->pauseSound(soundId);
}

void SimpleAudioEngine::resumeEffect(ALuint soundId)
{
    s_soundEngine->resumeSound(soundId);
}

// Acts on the whole sound engine, so sounds started on it by other means are affected as well.
void SimpleAudioEngine::stopAllEffects()
{
    s_soundEngine->stopAllSounds();
}

void SimpleAudioEngine::pauseAllEffects()
{
    s_soundEngine->pauseAllSounds();
}

void SimpleAudioEngine::resumeAllEffects()
{
    s_soundEngine->resumeAllSounds();
}

void SimpleAudioEngine::preloadEffect(const std::string& filePath)
{
    s_bufferManager->bufferForFile(filePath, true);
}

// The path must be the same string that was used to load the effect, as it is all that identifies
// the buffer.
void SimpleAudioEngine::unloadEffect(const std::string& filePath)
{
    s_bufferManager->releaseBufferForFile(filePath);
}

// Repeating the current state is dropped before it reaches the manager: true, true, false gives
// two calls, not three.
void SimpleAudioEngine::setMute(bool mute)
{
    if (mute == _mute)
        return;
    _mute = mute;
    s_audioManager->setMute(mute);
}

// Follows the same change-only rule, but starts from true, so the first call that has an effect is
// setEnabled(false).
void SimpleAudioEngine::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    s_audioManager->setEnabled(enabled);
}

float SimpleAudioEngine::backgroundMusicVolume()
{
    return s_audioManager->backgroundMusic()->volume();
}

// The value is not clamped here, so a caller that wants to stay within 0..1 must limit it
// beforehand.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    s_audioManager->backgroundMusic()->setVolume(volume);
}

// Reports the engine's master gain, not the gain of any single effect.
float SimpleAudioEngine::effectsVolume()
{
    return s_soundEngine->masterGain();
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    s_soundEngine->setMasterGain(volume);
}

// Shares bufferForFile with playEffect, but here a failed load is reported as null instead of as a
// code.
std::shared_ptr<CDSoundSource> SimpleAudioEngine::soundSourceForFile(const std::string& filePath)
{
    const int soundId = s_bufferManager->bufferForFile(filePath, true);
    if (soundId == -1)
        return nullptr;
    return s_soundEngine->soundSourceForSound(soundId, 0);
}
