/*
 * Resolves file names and passes calls on to the shared SimpleAudioPlatform, which is built when
 * something is first loaded or played. The calls that load or play music or effects check their
 * file, set s_simpleAudioStarted and then fetch the platform. The other forwarding calls test that
 * flag first, so a query or a stop does not build the audio side by itself. The flag is file-scope
 * state beside the singleton; end() clears both, and the next load or play starts afresh. Volumes
 * are clamped to 0..1 here because the platform passes them on as given.
 */
#include "audio/SimpleAudioEngine.h"

#include "audio/SimpleAudioPlatform.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <string>

namespace SimpleSound {

namespace {
SimpleAudioEngine* s_simpleAudioEngine = nullptr;
// Set even when the named file is refused, since the platform is fetched in that case too.
bool s_simpleAudioStarted = false;

// Resolves the name without asking whether the file can be read, which is enough for unloadEffect:
// it only needs the path as a key.
std::string simpleFullPath(const char* filePath)
{
    e2d::FileUtils* fileUtils = e2d::FileUtils::getInstance();
    if (!filePath || !fileUtils)
        return std::string();
    return fileUtils->fullPathForFilename(filePath);
}

// The full path of the file a call is to play or load; "" (with one line
// naming the call, the file and why) when there is none or it is no file a
// sound can be read from (a FIFO, a folder, a broken link): the engines
// below then treat it as missing and say nothing more.
std::string fullPathToPlay(const char* call, const char* filePath)
{
    e2d::FileUtils* fileUtils = e2d::FileUtils::getInstance();
    // A null name or a missing FileUtils gives "" without a log line; only a refusal below is
    // logged.
    if (!filePath || !fileUtils)
        return std::string();
    // Sounds are streamed: no bound on the size.
    const std::string why = fileUtils->refusalOf(filePath, e2d::RegularFile::kNoSizeLimit);
    if (!why.empty()) {
        e2d::log("SimpleAudioEngine::%s: \"%s\": %s", call, e2d::StringUtils::forLog(filePath).c_str(), why.c_str());
        return std::string();
    }
    return fileUtils->fullPathForFilename(filePath);
}

// Not null: sharedEngine() creates the instance with a throwing new, so callers use the result
// unchecked.
SimpleAudioPlatform* platformEngine()
{
    return SimpleAudioPlatform::sharedEngine();
}
} // namespace

SimpleAudioEngine* SimpleAudioEngine::getInstance()
{
    if (!s_simpleAudioEngine)
        s_simpleAudioEngine = new (std::nothrow) SimpleAudioEngine();
    return s_simpleAudioEngine;
}

// The flag, not the facade, decides whether the platform is torn down, so this also works when
// getInstance() was never called. Calling it twice does nothing the second time.
void SimpleAudioEngine::end()
{
    delete s_simpleAudioEngine;
    s_simpleAudioEngine = nullptr;
    if (s_simpleAudioStarted)
        SimpleAudioPlatform::end();
    s_simpleAudioStarted = false;
}

void SimpleAudioEngine::preloadBackgroundMusic(const char* filePath)
{
    const std::string path = fullPathToPlay("preloadBackgroundMusic", filePath);
    s_simpleAudioStarted = true;
    platformEngine()->preloadBackgroundMusic(path);
}

void SimpleAudioEngine::playBackgroundMusic(const char* filePath, bool loop)
{
    const std::string path = fullPathToPlay("playBackgroundMusic", filePath);
    s_simpleAudioStarted = true;
    // A refused file still goes down as an empty path, whereas playEffect stops at it.
    platformEngine()->playBackgroundMusic(path, loop);
}

void SimpleAudioEngine::stopBackgroundMusic(bool /*releaseData*/)
{
    if (s_simpleAudioStarted)
        platformEngine()->stopBackgroundMusic();
}

void SimpleAudioEngine::pauseBackgroundMusic()
{
    if (s_simpleAudioStarted)
        platformEngine()->pauseBackgroundMusic();
}

void SimpleAudioEngine::resumeBackgroundMusic()
{
    if (s_simpleAudioStarted)
        platformEngine()->resumeBackgroundMusic();
}

void SimpleAudioEngine::rewindBackgroundMusic()
{
    if (s_simpleAudioStarted)
        platformEngine()->rewindBackgroundMusic();
}

// The && keeps platformEngine() from being reached, and so from building the audio side, before a
// file was named.
bool SimpleAudioEngine::willPlayBackgroundMusic()
{
    return s_simpleAudioStarted && platformEngine()->willPlayBackgroundMusic();
}

bool SimpleAudioEngine::isBackgroundMusicPlaying()
{
    return s_simpleAudioStarted && platformEngine()->isBackgroundMusicPlaying();
}

// Reads 0 until a file has been named, whatever the platform would start with.
float SimpleAudioEngine::getBackgroundMusicVolume()
{
    return s_simpleAudioStarted ? platformEngine()->backgroundMusicVolume() : 0.0f;
}

// Out-of-range values are pulled to the nearest end: 1.5 becomes 1.0 and -0.2 becomes 0.0. A
// volume given before the first file is named is not remembered.
void SimpleAudioEngine::setBackgroundMusicVolume(float volume)
{
    if (s_simpleAudioStarted)
        platformEngine()->setBackgroundMusicVolume(std::clamp(volume, 0.0f, 1.0f));
}

float SimpleAudioEngine::getEffectsVolume()
{
    return s_simpleAudioStarted ? platformEngine()->effectsVolume() : 0.0f;
}

void SimpleAudioEngine::setEffectsVolume(float volume)
{
    if (s_simpleAudioStarted)
        platformEngine()->setEffectsVolume(std::clamp(volume, 0.0f, 1.0f));
}

unsigned int SimpleAudioEngine::playEffect(const char* filePath, bool loop, float pitch, float pan, float gain)
{
    const std::string path = fullPathToPlay("playEffect", filePath);
    s_simpleAudioStarted = true;
    // Fetched before the path is tested, so even a refused file brings the audio side up.
    SimpleAudioPlatform* platform = platformEngine();
    // A file that is not there plays nothing: the mute code, as for a file
    // that does not load.
    if (path.empty())
        return kCDMuteCode;
    return platform->playEffect(path, loop, pitch, pan, gain);
}

void SimpleAudioEngine::pauseEffect(unsigned int soundId)
{
    if (s_simpleAudioStarted)
        platformEngine()->pauseEffect(soundId);
}

void SimpleAudioEngine::pauseAllEffects()
{
    if (s_simpleAudioStarted)
        platformEngine()->pauseAllEffects();
}

void SimpleAudioEngine::resumeEffect(unsigned int soundId)
{
    if (s_simpleAudioStarted)
        platformEngine()->resumeEffect(soundId);
}

void SimpleAudioEngine::resumeAllEffects()
{
    if (s_simpleAudioStarted)
        platformEngine()->resumeAllEffects();
}

void SimpleAudioEngine::stopEffect(unsigned int soundId)
{
    if (s_simpleAudioStarted)
        platformEngine()->stopEffect(soundId);
}

void SimpleAudioEngine::stopAllEffects()
{
    if (s_simpleAudioStarted)
        platformEngine()->stopAllEffects();
}

void SimpleAudioEngine::preloadEffect(const char* filePath)
{
    const std::string path = fullPathToPlay("preloadEffect", filePath);
    s_simpleAudioStarted = true;
    SimpleAudioPlatform* platform = platformEngine();
    if (!path.empty())
        platform->preloadEffect(path);
}

// Does not set the started flag: unloading names a file but has nothing to release before the
// first load. The path comes from fullPathForFilename, as in preloadEffect, so both name the same
// buffer.
void SimpleAudioEngine::unloadEffect(const char* filePath)
{
    const std::string path = simpleFullPath(filePath);
    if (s_simpleAudioStarted)
        platformEngine()->unloadEffect(path);
}

} // namespace SimpleSound
