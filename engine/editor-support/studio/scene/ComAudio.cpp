/*
 * Forwards sound calls to the shared audio engine and keeps the records needed to stop only what
 * this component started. musicOwner, shared by all components, names the one whose play call came
 * last, while _playedEffects holds the ids gathered by trackEffect. serialize preloads the entry's
 * file, which also stores its path for the play calls that take no path. onExit and onRemove both
 * end in stopOwnSounds, which works from the two records.
 */
#include "editor-support/studio/scene/ComAudio.h"

#include "audio/SimpleAudioEngine.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/scene/SceneComponentFields.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <new>

namespace studio {

namespace {

const e2d::ObjectFactory::TInfo comAudioRegistration("ComAudio", &ComAudio::createInstance);

// The component that started the music playing now, if any.
ComAudio* musicOwner = nullptr;

// Callers fetch the engine for each call and test it for null, so no pointer to it is held across
// end().
SimpleSound::SimpleAudioEngine* audio()
{
    return SimpleSound::SimpleAudioEngine::getInstance();
}

constexpr int kAudioFileDataPosition = 4;
constexpr int kAudioLoopPosition = 5;

} // namespace

ComAudio* ComAudio::create()
{
    auto* component = new (std::nothrow) ComAudio();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

e2d::Ref* ComAudio::createInstance()
{
    return create();
}

ComAudio::ComAudio()
{
    _name = "CCComAudio";
}

ComAudio::~ComAudio()
{
    // Keeps musicOwner from pointing at a destroyed component. The music itself is not stopped
    // here; that is the work of onExit and onRemove.
    if (musicOwner == this) {
        musicOwner = nullptr;
    }
}

bool ComAudio::init()
{
    return true;
}

bool ComAudio::serialize(void* source)
{
    SceneComponentFields fields;
    if (!fields.read(static_cast<const ComponentSource*>(source), kAudioFileDataPosition, kAudioLoopPosition)) {
        return false;
    }
    setName(fields.componentName());
    if (!fields.hasPath || fields.resourceType != 0) {
        return false;
    }
    if (fields.path.empty()) {
        return fields.fromDocument;
    }
    if (!e2d::isSafeRelativeName(fields.path)) {
        return false;
    }
    const std::string fullPath = e2d::FileUtils::getInstance()->fullPathForFilename(fields.path);
    if (fields.className == "CCBackgroundAudio") {
        preloadBackgroundMusic(fullPath.c_str());
        // Must follow the preload, which resets _loop to false. With a loop field of 1, _loop goes
        // false, then true, and the music starts looping; in the other order the flag would be
        // lost.
        _loop = fields.loop != 0;
        playBackgroundMusic(fullPath.c_str(), _loop);
        return true;
    }
    if (fields.className == "CCComAudio") {
        // The effect is only preloaded, and _loop ends up false whatever the entry's loop field
        // says.
        preloadEffect(fullPath.c_str());
        return true;
    }
    return fields.fromDocument;
}

void ComAudio::onEnter() {}

void ComAudio::onAdd() {}

void ComAudio::onExit()
{
    stopOwnSounds();
}

void ComAudio::onRemove()
{
    stopOwnSounds();
}

// Safe to run twice, as when onRemove follows onExit: the first run clears musicOwner and the id
// list, so the second finds nothing to stop.
void ComAudio::stopOwnSounds()
{
    if (musicOwner == this) {
        stopBackgroundMusic(true);
    }
    // Ids stay listed after a single stopEffect, so one stopped earlier is stopped again here.
    // stopEffect must not erase from _playedEffects, since that would invalidate this loop.
    for (unsigned int id : _playedEffects) {
        stopEffect(id);
    }
    _playedEffects.clear();
}

// Returns the id unchanged so that playEffect can wrap the engine call in it. An id the engine
// hands out again is stored once: 7, 8, 7 leaves 7 and 8.
unsigned int ComAudio::trackEffect(unsigned int soundId)
{
    if (std::find(_playedEffects.begin(), _playedEffects.end(), soundId) == _playedEffects.end()) {
        _playedEffects.push_back(soundId);
    }
    return soundId;
}

void ComAudio::end()
{
    // Cleared whichever component it names, because the engine ends for all of them.
    musicOwner = nullptr;
    _playedEffects.clear();
    SimpleSound::SimpleAudioEngine::end();
}

void ComAudio::preloadBackgroundMusic(const char* path)
{
    if (auto* engine = audio()) {
        engine->preloadBackgroundMusic(path);
    }
    // The path is stored even without an engine, so getFile and later play calls still have it.
    setFile(path);
    _loop = false;
}

void ComAudio::playBackgroundMusic()
{
    playBackgroundMusic(_filePath.c_str(), _loop);
}

void ComAudio::playBackgroundMusic(const char* path)
{
    playBackgroundMusic(path, false);
}

void ComAudio::playBackgroundMusic(const char* path, bool loop)
{
    if (auto* engine = audio()) {
        engine->playBackgroundMusic(path, loop);
        // Takes ownership over from any earlier component. If A plays, then B plays, A leaving the
        // scene finds B as owner and lets the music go on.
        musicOwner = this;
    }
}

void ComAudio::stopBackgroundMusic()
{
    stopBackgroundMusic(false);
}

void ComAudio::stopBackgroundMusic(bool releaseData)
{
    if (auto* engine = audio()) {
        engine->stopBackgroundMusic(releaseData);
    }
    // The engine has one background music, so any component may stop it, and the owner is cleared
    // even when it is another component.
    musicOwner = nullptr;
}

void ComAudio::pauseBackgroundMusic()
{
    if (auto* engine = audio()) {
        engine->pauseBackgroundMusic();
    }
}

void ComAudio::resumeBackgroundMusic()
{
    if (auto* engine = audio()) {
        engine->resumeBackgroundMusic();
    }
}

void ComAudio::rewindBackgroundMusic()
{
    if (auto* engine = audio()) {
        engine->rewindBackgroundMusic();
    }
}

bool ComAudio::willPlayBackgroundMusic()
{
    auto* engine = audio();
    return engine && engine->willPlayBackgroundMusic();
}

bool ComAudio::isBackgroundMusicPlaying()
{
    auto* engine = audio();
    return engine && engine->isBackgroundMusicPlaying();
}

float ComAudio::getBackgroundMusicVolume()
{
    auto* engine = audio();
    return engine ? engine->getBackgroundMusicVolume() : 0.0f;
}

void ComAudio::setBackgroundMusicVolume(float volume)
{
    if (auto* engine = audio()) {
        engine->setBackgroundMusicVolume(volume);
    }
}

float ComAudio::getEffectsVolume()
{
    auto* engine = audio();
    return engine ? engine->getEffectsVolume() : 0.0f;
}

void ComAudio::setEffectsVolume(float volume)
{
    if (auto* engine = audio()) {
        engine->setEffectsVolume(volume);
    }
}

unsigned int ComAudio::playEffect()
{
    return playEffect(_filePath.c_str(), _loop);
}

unsigned int ComAudio::playEffect(const char* path)
{
    return playEffect(path, false);
}

unsigned int ComAudio::playEffect(const char* path, bool loop)
{
    auto* engine = audio();
    if (!engine) {
        // Without an engine nothing is tracked, and 0 is returned as the id.
        return 0;
    }
    return trackEffect(engine->playEffect(path, loop, 1.0f, 0.0f, 1.0f));
}

void ComAudio::pauseEffect(unsigned int soundId)
{
    if (auto* engine = audio()) {
        engine->pauseEffect(soundId);
    }
}

void ComAudio::pauseAllEffects()
{
    if (auto* engine = audio()) {
        engine->pauseAllEffects();
    }
}

void ComAudio::resumeEffect(unsigned int soundId)
{
    if (auto* engine = audio()) {
        engine->resumeEffect(soundId);
    }
}

void ComAudio::resumeAllEffects()
{
    if (auto* engine = audio()) {
        engine->resumeAllEffects();
    }
}

void ComAudio::stopEffect(unsigned int soundId)
{
    if (auto* engine = audio()) {
        engine->stopEffect(soundId);
    }
}

void ComAudio::stopAllEffects()
{
    if (auto* engine = audio()) {
        engine->stopAllEffects();
    }
    // The engine stops the effects of every component, but only this component's own list is
    // emptied.
    _playedEffects.clear();
}

void ComAudio::preloadEffect(const char* path)
{
    if (auto* engine = audio()) {
        engine->preloadEffect(path);
    }
    setFile(path);
    _loop = false;
}

void ComAudio::unloadEffect(const char* path)
{
    if (auto* engine = audio()) {
        engine->unloadEffect(path);
    }
}

void ComAudio::setFile(const char* path)
{
    // Building a std::string from a null pointer is undefined, so null is stored as an empty path.
    _filePath = path ? path : "";
}

const char* ComAudio::getFile()
{
    // The pointer is into _filePath and holds only until the path is next changed, by setFile or a
    // preload.
    return _filePath.c_str();
}

void ComAudio::setLoop(bool loop)
{
    _loop = loop;
}

bool ComAudio::isLoop()
{
    return _loop;
}

void ComAudio::start()
{
    // Ids of earlier starts remain in _playedEffects, so stopOwnSounds still reaches them although
    // stop does not.
    _startedSoundId = playEffect();
}

void ComAudio::stop()
{
    stopEffect(_startedSoundId);
}

} // namespace studio
