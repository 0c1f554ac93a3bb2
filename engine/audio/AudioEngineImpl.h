#pragma once
// The one object behind AudioEngine: owns the OpenAL device and context, 24
// sources, the decoded-file caches and one player per live audio id. It
// starts players when their cache is ready and finds finished sounds in an
// update scheduled every 0.05 s on the main thread.
//
// Threads: main thread, except _play2d (main thread or a decoding worker).
// The player-table mutex is taken by the main thread for inserts and erases
// only, and by other threads for every lookup; it is held while posting to
// the scheduler. Lock order, outermost first: a cache's read-task mutex, its
// play-callback mutex, the player-table mutex, a player's play mutex, its
// sleep mutex.

#include "audio/AudioCache.h"
#include "base/Ref.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace e2d {
class Scheduler;
namespace experimental {

class AudioEngineSessionHandler;
class AudioPlayer;

class AudioEngineImpl : public Ref {
public:
    static constexpr int MAX_AUDIOINSTANCES = 24;

    AudioEngineImpl();
    ~AudioEngineImpl() override;

    bool init();
    int play2d(const std::string& filePath, bool loop, float volume);
    void setVolume(int audioID, float volume);
    void setLoop(int audioID, bool loop);
    bool pause(int audioID);
    bool resume(int audioID);
    void stop(int audioID);
    void stopAll();
    float getDuration(int audioID);
    float getCurrentTime(int audioID);
    bool setCurrentTime(int audioID, float time);
    void setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback);

    void uncache(const std::string& filePath);
    void uncacheAll();
    AudioCache* preload(const std::string& filePath, std::function<void(bool)> callback);
    void update(float dt);

    // The player of a live id, for inspection (main thread); null when none.
    AudioPlayer* findPlayer(int audioID) const;
    size_t freeSourceCount() const { return _freeSources.size(); }

private:
    void _play2d(AudioCache* cache, int audioID);
    ALint takeFreeSource();
    void unscheduleUpdate();

    ALuint _sources[MAX_AUDIOINSTANCES] = {};
    std::list<ALuint> _freeSources;
    std::unordered_map<std::string, AudioCache> _caches;
    std::unordered_map<int, AudioPlayer*> _players;
    std::mutex _playerTableMutex; // the player table; see the header comment
    bool _updatePending = true;
    int _nextAudioId = 0;
    Scheduler* _scheduler = nullptr;
    std::unique_ptr<AudioEngineSessionHandler> _sessionHandler;
};

} // namespace experimental
} // namespace e2d
