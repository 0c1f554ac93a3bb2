/*
 * Plays sounds through OpenAL by giving each one a source from a fixed pool, a player and the
 * cache that holds its file's decoded data. A start request registers the player under a new id,
 * then hands the cache a callback that begins playback once the data is ready, possibly on a
 * decoding worker. A periodic update on the main thread, scheduled only while players exist,
 * removes ended players, runs their finish callbacks and returns their sources to the pool. init
 * must succeed before sounds can start, and the player table is the state that both threads share,
 * guarded by its mutex.
 */
#include "audio/AudioEngineImpl.h"

#include "audio/AudioEngine.h"
#include "audio/AudioEngineSessionHandler.h"
#include "audio/AudioOutputDevice.h"
#include "audio/AudioPlayer.h"
#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/FileUtils.h"

#include <cstdio>
#include <new>
#include <vector>

namespace e2d {
namespace experimental {

namespace {
// Device and context are file-wide, not per object; null means not open, and the code below tests
// them for that.
ALCdevice* s_ALDevice = nullptr;
ALCcontext* s_ALContext = nullptr;
// The key and the object pointer together name the scheduled update, so scheduling and
// unscheduling must both pass this same key.
const char* const kAudioEngineUpdateKey = "AudioEngineImpl::update";

// Takes the error the last OpenAL call on a sound left, printing it with
// the place and function that made the call; true when there was none.
bool noSourceError(int place, const char* function, int audioID)
{
    // Reading the error also clears it, so a second check after the same call would report
    // success.
    const ALenum error = alGetError();
    if (error == AL_NO_ERROR)
        return true;
    std::printf("E/AudioEngine-inl (%d): %s: audio id = %d, error = %x\n", place, function, audioID, error);
    return false;
}
} // namespace

AudioEngineImpl::AudioEngineImpl() = default;

AudioEngineImpl::~AudioEngineImpl()
{
    // The scheduled function captures this object, so it has to be gone before anything is torn
    // down.
    unscheduleUpdate();
    // Players still playing use the sources and caches freed below, and a
    // streaming one has a thread reading them: end and delete them first.
    std::vector<AudioPlayer*> players;
    for (auto& entry : _players)
        players.push_back(entry.second);
    for (AudioPlayer* player : players)
        player->destroy();
    {
        std::lock_guard<std::mutex> lock(_playerTableMutex);
        _players.clear();
    }
    for (AudioPlayer* player : players)
        delete player;

    // Null when init failed before or while generating sources, in which case there are no sources
    // to delete. Sources go before the caches because OpenAL refuses to delete a buffer that is
    // still attached to a source, and both need the context to be current.
    if (s_ALContext) {
        alDeleteSources(MAX_AUDIOINSTANCES, _sources);
        _caches.clear();
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_ALContext);
        s_ALContext = nullptr;
    }
    if (s_ALDevice) {
        alcCloseDevice(s_ALDevice);
        s_ALDevice = nullptr;
    }
    _sessionHandler.reset();
}

bool AudioEngineImpl::init()
{
    // The handler gets the address of the context pointer, not its value, because the context is
    // created only further down.
    _sessionHandler = std::make_unique<AudioEngineSessionHandler>(&s_ALContext);
    // Without a director nothing would ever finish a sound or run a callback.
    _scheduler = DirectorSeam::scheduler();
    if (!_scheduler) {
        log("AudioEngine: no scheduler to run the audio update on; audio stays off");
        return false;
    }
    // Said once for the process, by the device's own gate.
    s_ALDevice = AudioOutputDevice::open();
    if (!s_ALDevice)
        return false;
    s_ALContext = alcCreateContext(s_ALDevice, nullptr);
    if (!s_ALContext) {
        log("AudioEngine: cannot create an audio context; audio stays off");
        return false;
    }
    alcMakeContextCurrent(s_ALContext);

    // Drops any older error, so that the check below speaks only for the source generation.
    alGetError();
    alGenSources(MAX_AUDIOINSTANCES, _sources);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR) {
        std::printf("E/AudioEngine-inl (287): %s:generating sources failed! error = %x\n",
                    "bool e2d::experimental::AudioEngineImpl::init()", error);
        // A context must not be current when it is destroyed. Clearing the pointer afterwards
        // makes the destructor skip the source deletion; the device stays open until then.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s_ALContext);
        s_ALContext = nullptr;
        return false;
    }
    // This OpenAL has no source notifications: streaming players rely on
    // their own 75 ms wake-up.
    for (ALuint source : _sources)
        _freeSources.push_back(source);

    ALuint probe = 0;
    alGenBuffers(1, &probe);
    alDeleteBuffers(1, &probe);

    std::puts("I/AudioEngine-inl (359): OpenAL was initialized successfully!");
    return true;
}

// Returns the cache for a path, creating it and queueing its decoding on the first request only.
// The key is the path exactly as passed, so two spellings of one file get two caches. It returns
// before decoding is done; the callback reports the outcome.
AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    AudioCache* cache = nullptr;
    auto it = _caches.find(filePath);
    if (it != _caches.end()) {
        cache = &it->second;
    } else {
        // The cache is built in place inside the map. An unordered_map does not move its elements
        // when it grows, so the pointer given to players and to the worker task stays good until
        // the entry is erased.
        cache = &_caches.emplace(std::piecewise_construct, std::forward_as_tuple(filePath), std::forward_as_tuple())
                     .first->second;
        FileUtils* fileUtils = FileUtils::getInstance();
        cache->_fullPath = fileUtils ? fileUtils->fullPathForFilename(filePath) : filePath;
        cache->setScheduler(_scheduler);
        const unsigned int cacheId = cache->getId();
        std::shared_ptr<std::atomic<bool>> isDestroyed = cache->_destroyed;
        AudioEngine::addWorkerTask([cache, cacheId, isDestroyed]() {
            if (isDestroyed->load()) {
                cache->_skipReadTask = true;
                return;
            }
            cache->readDataTask(cacheId);
        });
    }
    if (callback)
        cache->addLoadCallback(callback);
    return cache;
}

// Takes from the front while update returns sources at the back, so the source that has been free
// longest is reused first. -1 means all 24 are in use.
ALint AudioEngineImpl::takeFreeSource()
{
    if (_freeSources.empty())
        return -1;
    ALint source = ALint(_freeSources.front());
    _freeSources.pop_front();
    return source;
}

int AudioEngineImpl::play2d(const std::string& filePath, bool loop, float volume)
{
    if (!s_ALDevice)
        return AudioEngine::INVALID_AUDIO_ID;
    ALint source = takeFreeSource();
    if (source == -1)
        return AudioEngine::INVALID_AUDIO_ID;

    auto* player = new (std::nothrow) AudioPlayer;
    if (!player) {
        // Goes back to the front, which leaves the pool in the order it had before this attempt.
        _freeSources.push_front(ALuint(source));
        return AudioEngine::INVALID_AUDIO_ID;
    }
    player->_source = ALuint(source);
    player->_loop = loop;
    player->_volume = volume;

    AudioCache* cache = preload(filePath, nullptr);
    if (!cache) {
        delete player;
        _freeSources.push_front(ALuint(source));
        return AudioEngine::INVALID_AUDIO_ID;
    }
    player->setCache(cache);
    const int audioID = _nextAudioId;
    {
        std::lock_guard<std::mutex> lock(_playerTableMutex);
        // The player has to be in the table before the callback below is registered, since _play2d
        // finds it by id and may run on a worker at once.
        _players[audioID] = player;
    }
    cache->addPlayCallback([this, cache, audioID]() { _play2d(cache, audioID); });

    // True means the update is not scheduled. It is scheduled with the first sound after an idle
    // spell; later sounds share the running one.
    if (_updatePending) {
        _updatePending = false;
        _scheduler->schedule([this](float dt) { update(dt); }, this, 0.05f, false, kAudioEngineUpdateKey);
    }
    ++_nextAudioId;
    return audioID;
}

// Runs when the cache has finished loading, well or badly, on the main thread or a worker. It
// works from the id instead of a player pointer because the sound may have been stopped meanwhile;
// then the lookup finds nothing and nothing is started.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioID)
{
    if (cache->_destroyed->load() || cache->getState() != AudioCache::State::READY) {
        // A cache that failed has had its file named with the reason by
        // its decoder: one refusal, one line.
        if (cache->getState() != AudioCache::State::FAILED)
            std::puts("D/AudioEngine-inl (458): AudioEngineImpl::_play2d, cache was destroyed or not ready!");
        std::lock_guard<std::mutex> lock(_playerTableMutex);
        auto it = _players.find(audioID);
        // Only flagged here, because removing the player touches tables that belong to the main
        // thread. The next update removes it without calling its finish callback.
        if (it != _players.end())
            it->second->_removeByEngine = true;
        return;
    }
    // Held through the start as well as the lookup: update must take this mutex to erase a player
    // and deletes it only afterwards, so the player cannot vanish while it is being started.
    std::lock_guard<std::mutex> lock(_playerTableMutex);
    auto it = _players.find(audioID);
    if (it != _players.end() && it->second->play2d()) {
        // The state change is posted because AudioEngine's tables may be touched on the main
        // thread only.
        _scheduler->performFunctionInEngineThread([audioID]() { AudioEngine::markPlaying(audioID); });
    }
}

// Takes no lock: only the main thread changes the table, so its own reads cannot clash with a
// write. Other threads must lock and search the table themselves, as _play2d does.
AudioPlayer* AudioEngineImpl::findPlayer(int audioID) const
{
    auto it = _players.find(audioID);
    return it == _players.end() ? nullptr : it->second;
}

void AudioEngineImpl::setVolume(int audioID, float volume)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return;
    // Stored even when the player is not ready yet; the source itself is touched only after that.
    player->_volume = volume;
    if (player->_ready.load()) {
        alSourcef(player->_source, AL_GAIN, volume);
        noSourceError(489, "void e2d::experimental::AudioEngineImpl::setVolume(int, float)", audioID);
    }
}

void AudioEngineImpl::setLoop(int audioID, bool loop)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return;
    if (!player->_ready.load()) {
        player->_loop = loop;
        return;
    }
    // A streaming player handles looping itself, while for a fully decoded sound OpenAL repeats
    // the source.
    if (player->_streaming) {
        player->setLoop(loop);
        return;
    }
    alSourcei(player->_source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    noSourceError(510, "void e2d::experimental::AudioEngineImpl::setLoop(int, bool)", audioID);
}

bool AudioEngineImpl::pause(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return false;
    // Clears an error left by an earlier call, which would otherwise make this pause look failed.
    alGetError();
    if (player->_streaming)
        player->setPaused(true);
    else
        alSourcePause(player->_source);
    return noSourceError(527, "bool e2d::experimental::AudioEngineImpl::pause(int)", audioID);
}

bool AudioEngineImpl::resume(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player)
        return false;
    alGetError();
    if (player->_streaming)
        player->setPaused(false);
    else
        alSourcePlay(player->_source);
    return noSourceError(541, "bool e2d::experimental::AudioEngineImpl::resume(int)", audioID);
}

void AudioEngineImpl::stop(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player)
        player->destroy();
    // Sweeps at once instead of waiting up to 0.05 s for the scheduled update. Other sounds that
    // have ended are collected too, so their finish callbacks can run inside this call.
    update(0.0f);
}

void AudioEngineImpl::stopAll()
{
    std::vector<AudioPlayer*> players;
    for (auto& entry : _players)
        players.push_back(entry.second);
    for (AudioPlayer* player : players)
        player->destroy();
    // One sweep after all players have been ended, not one per player.
    update(0.0f);
}

float AudioEngineImpl::getDuration(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player && player->_ready.load())
        return player->_cache->getDuration();
    return AudioEngine::TIME_UNKNOWN;
}

float AudioEngineImpl::getCurrentTime(int audioID)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->_ready.load())
        return 0.0f;
    if (player->_streaming)
        return player->getTime();
    // Stays 0 when the query below fails, so that is what the caller then gets.
    float time = 0.0f;
    alGetSourcef(player->_source, AL_SEC_OFFSET, &time);
    ALenum error = alGetError();
    if (error != AL_NO_ERROR)
        std::printf("E/AudioEngine-inl (589): %s, audio id:%d,error code:%x\n",
                    "float e2d::experimental::AudioEngineImpl::getCurrentTime(int)", audioID, error);
    return time;
}

bool AudioEngineImpl::setCurrentTime(int audioID, float time)
{
    AudioPlayer* player = findPlayer(audioID);
    if (!player || !player->_ready.load())
        return false;
    if (player->_streaming)
        return player->setTime(time);

    AudioCache* cache = player->_cache;
    // While decoding is still under way, refuses a position beyond the frames read so far. At
    // 44100 frames per second with 88200 read, 1.5 s is frame 66150 and passes, while 3 s is frame
    // 132300 and is refused.
    if (cache->_framesRead.load() != cache->_totalFrames &&
        time * float(cache->_sampleRate) > float(cache->_framesRead.load())) {
        std::printf("E/AudioEngine-inl (614): %s: audio id = %d\n",
                    "bool e2d::experimental::AudioEngineImpl::setCurrentTime(int, float)", audioID);
        return false;
    }
    alSourcef(player->_source, AL_SEC_OFFSET, time);
    noSourceError(622, "bool e2d::experimental::AudioEngineImpl::setCurrentTime(int, float)", audioID);
    return true;
}

void AudioEngineImpl::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    AudioPlayer* player = findPlayer(audioID);
    if (player)
        player->_finishCallback = callback;
}

void AudioEngineImpl::uncache(const std::string& filePath)
{
    // The map owns the cache, so erasing destroys it; a later preload of the path decodes the file
    // afresh. An unknown path does nothing.
    _caches.erase(filePath);
}

void AudioEngineImpl::uncacheAll()
{
    _caches.clear();
}

void AudioEngineImpl::update(float /*dt*/)
{
    struct Finished {
        int audioID;
        AudioPlayer* player;
        std::string path;
        bool callFinish;
    };
    // Collected first and handled after the walk: a finish callback may start
    // or stop sounds, which changes the table under the walk.
    std::vector<Finished> finished;
    for (auto it = _players.begin(); it != _players.end();) {
        const int audioID = it->first;
        AudioPlayer* player = it->second;
        // Tested before isOver, so a sound that never started is dropped without a finish
        // callback.
        if (player->_removeByEngine.load()) {
            AudioEngine::removeAudio(audioID);
            {
                std::lock_guard<std::mutex> lock(_playerTableMutex);
                it = _players.erase(it);
            }
            finished.push_back(Finished{audioID, player, std::string(), false});
        } else if (player->isOver()) {
            // Has to be fetched before removeAudio, after which the id's record is gone. The copy
            // is made only when a callback will need it.
            std::string path;
            if (player->_finishCallback)
                path = AudioEngine::filePathOf(audioID);
            AudioEngine::removeAudio(audioID);
            {
                std::lock_guard<std::mutex> lock(_playerTableMutex);
                // The walk itself needs no lock on this thread, but the erase does, since a worker
                // may be looking up a player in _play2d.
                it = _players.erase(it);
            }
            finished.push_back(Finished{audioID, player, std::move(path), true});
        } else {
            ++it;
        }
    }
    // These players have already left the table, so a callback that calls stop and so re-enters
    // update cannot handle them twice.
    for (Finished& entry : finished) {
        if (entry.callFinish && entry.player->_finishCallback)
            entry.player->_finishCallback(entry.audioID, entry.path);
        // Copied out because the player is deleted before its source is returned. The return comes
        // after the callback, so a sound started inside the callback cannot get this source.
        const ALuint source = entry.player->_source;
        delete entry.player;
        _freeSources.push_back(source);
    }
    // Checked last, so a sound started by a callback keeps the update running.
    if (_players.empty())
        unscheduleUpdate();
}

// Does nothing when the update is not scheduled or init found no scheduler, so it can be called
// repeatedly and from the destructor after a failed init.
void AudioEngineImpl::unscheduleUpdate()
{
    if (_scheduler && !_updatePending) {
        _updatePending = true;
        _scheduler->unschedule(kAudioEngineUpdateKey, this);
    }
}

} // namespace experimental
} // namespace e2d
