/*
 * Keeps the records of running sounds and applies the limits, while AudioEngineImpl does the
 * playing. play2d checks the file, opens the output on first use, applies the instance and profile
 * limits, and then enters the new id in the instance table, in the id list of its path and, if it
 * has a profile, in that profile's list. Removal has to undo these together. The tables are used
 * without a lock, so calls belong on one thread.
 */
#include "audio/AudioEngine.h"

#include "audio/AudioEngineImpl.h"
#include "audio/AudioWorkerPool.h"
#include "base/Log.h"
#include "platform/FileUtils.h"
#include "platform/RegularFile.h"
#include "platform/SoundOutputSeam.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <new>
#include <vector>

namespace e2d {
namespace experimental {

namespace {
constexpr unsigned int kMaxInstancesLimit = 24;
constexpr double kTimeDelayPrecision = 0.0001;

std::function<double()>& timeSource()
{
    static std::function<double()> source;
    return source;
}

template <class Map> Map makeTable()
{
    Map map;
    map.max_load_factor(1.0f);
    return map;
}

// How the platform's video player reaches the sound output: installed when
// the program starts, with this library in it.
class AudioEngineSoundOutput final : public SoundOutputSeam {
public:
    bool openSoundOutput() override { return AudioEngine::isEnabled() && AudioEngine::lazyInit(); }
};
AudioEngineSoundOutput s_soundOutput;
// The comma expression installs the seam as a side effect of initialising this constant;
// s_soundOutput stands above it and is therefore already built.
[[maybe_unused]] const bool s_soundOutputInstalled = (SoundOutputSeam::install(&s_soundOutput), true);

// Whether `filePath` names a file a sound can be read from: a regular file
// (of any size: sounds are streamed). When not, one line names the call,
// the file and why, and the call answers as for a missing file; a FIFO or a
// folder is thus refused here rather than by a decoder on a worker, after
// an id was handed out.
bool soundFileAccepted(const char* call, const std::string& filePath)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string why = files ? files->refusalOf(filePath, RegularFile::kNoSizeLimit) : "no file system";
    if (why.empty())
        return true;
    log("AudioEngine::%s: \"%s\" refused: %s", call, filePath.c_str(), why.c_str());
    return false;
}
} // namespace

const float AudioEngine::TIME_UNKNOWN = -1.0f;

std::unordered_map<int, AudioEngine::AudioInstanceInfo> AudioEngine::s_instanceTable =
    makeTable<std::unordered_map<int, AudioEngine::AudioInstanceInfo>>();
// Records point at the keys of this table. An unordered_map keeps its keys in place when it
// rehashes, so the pointers hold until the entry is erased.
std::unordered_map<std::string, std::list<int>> AudioEngine::s_pathTable =
    makeTable<std::unordered_map<std::string, std::list<int>>>();
std::unordered_map<std::string, AudioEngine::AudioProfileState> AudioEngine::s_profileTable =
    makeTable<std::unordered_map<std::string, AudioEngine::AudioProfileState>>();
unsigned int AudioEngine::s_instanceLimit = kMaxInstancesLimit;
AudioEngine::AudioProfileState* AudioEngine::s_defaultProfileState = nullptr;
AudioEngineImpl* AudioEngine::s_implementation = nullptr;
AudioWorkerPool* AudioEngine::s_workerPool = nullptr;
bool AudioEngine::s_enabled = true;

void AudioEngine::setTimeSource(std::function<double()> source)
{
    timeSource() = std::move(source);
}

double AudioEngine::now()
{
    // An installed source replaces the clock. steady_clock does not jump when the wall clock is
    // set, which the minimum delay depends on.
    if (timeSource())
        return timeSource()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool AudioEngine::lazyInit()
{
    if (s_implementation == nullptr) {
        s_implementation = new (std::nothrow) AudioEngineImpl();
        // A failed start is undone completely, so the next call tries again from the beginning.
        if (!s_implementation || !s_implementation->init()) {
            delete s_implementation;
            s_implementation = nullptr;
            return false;
        }
    }
    // Checked separately, so a pool that could not be allocated is tried again on a later call;
    // its absence does not make the result false.
    if (s_implementation && s_workerPool == nullptr)
        s_workerPool = new (std::nothrow) AudioWorkerPool(4);
    return true;
}

void AudioEngine::end()
{
    // Records and players must not outlive the implementation they point
    // into, so everything is stopped first. The implementation goes before
    // the pool: a cache whose decode task is still queued waits for a worker
    // to take (and skip) it, which needs the workers alive.
    stopAll();
    delete s_implementation;
    s_implementation = nullptr;
    delete s_workerPool;
    s_workerPool = nullptr;
    delete s_defaultProfileState;
    s_defaultProfileState = nullptr;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile)
{
    // The file before the output: a sound that could not be played is
    // named on a machine without an output too.
    if (!s_enabled || !soundFileAccepted("play2d", filePath) || !lazyInit())
        return INVALID_AUDIO_ID;

    // Without a profile argument the default one applies, if getDefaultProfile has created it.
    AudioProfileState* profileState = s_defaultProfileState;
    if (profile && (profileState == nullptr || profile != &profileState->profile)) {
        // Profiles are matched by name: a second call with the same name overwrites the settings
        // but keeps the running ids and the last play time, so the limits go on counting.
        profileState = &s_profileTable[profile->name];
        profileState->profile = *profile;
    }

    if (s_instanceTable.size() >= s_instanceLimit) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (profileState) {
        // A maximum of 0 means no limit.
        if (profileState->profile.maxInstances != 0 &&
            profileState->audioIds.size() >= profileState->profile.maxInstances) {
            log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        if (profileState->profile.minDelay > kTimeDelayPrecision) {
            double currentTime = now();
            // With a minDelay of 0.5 and a last play at 10.0, a call at 10.3 or 10.5 is refused
            // and one at 10.6 goes through. A last play time of about zero counts as not played
            // yet.
            if (profileState->lastPlayTime > kTimeDelayPrecision &&
                currentTime - profileState->lastPlayTime <= profileState->profile.minDelay) {
                log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return INVALID_AUDIO_ID;
            }
        }
    }

    volume = std::clamp(volume, 0.0f, 1.0f);
    int audioID = s_implementation->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID)
        return INVALID_AUDIO_ID;

    // emplace leaves an existing entry alone, so further sounds of the same file join its list.
    auto pathEntry = s_pathTable.emplace(filePath, std::list<int>()).first;
    pathEntry->second.push_back(audioID);

    AudioInstanceInfo& info = s_instanceTable[audioID];
    info.volume = volume;
    info.loop = loop;
    info.filePath = &pathEntry->first;
    // markPlaying ends this state. Until then pause and resume have no effect, and duration and
    // position are not available.
    info.state = AudioState::INITIALIZING;
    if (profileState) {
        // Set only once the implementation has accepted the sound, so refused calls do not prolong
        // the delay.
        profileState->lastPlayTime = now();
        profileState->audioIds.push_back(audioID);
    }
    info.profileState = profileState;
    return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end() && it->second.loop != loop) {
        s_implementation->setLoop(audioID, loop);
        it->second.loop = loop;
    }
}

void AudioEngine::setVolume(int audioID, float volume)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end())
        return;
    // Clamped before the comparison: at volume 1, a request for 1.5 becomes 1 and changes nothing.
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (it->second.volume != volume) {
        s_implementation->setVolume(audioID, volume);
        it->second.volume = volume;
    }
}

void AudioEngine::switchState(int audioID, AudioInstanceInfo& info, AudioState from, AudioState to)
{
    // A sound in any other state is left alone, so pausing twice, or pausing one that is still
    // INITIALIZING, does nothing.
    if (info.state != from)
        return;
    if (to == AudioState::PAUSED)
        s_implementation->pause(audioID);
    else
        s_implementation->resume(audioID);
    info.state = to;
}

void AudioEngine::pause(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end())
        switchState(audioID, it->second, AudioState::PLAYING, AudioState::PAUSED);
}

void AudioEngine::pauseAll()
{
    for (auto& entry : s_instanceTable)
        switchState(entry.first, entry.second, AudioState::PLAYING, AudioState::PAUSED);
}

void AudioEngine::resume(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end())
        switchState(audioID, it->second, AudioState::PAUSED, AudioState::PLAYING);
}

void AudioEngine::resumeAll()
{
    // Resumes sounds paused one by one as well, since the records do not tell how a sound was
    // paused.
    for (auto& entry : s_instanceTable)
        switchState(entry.first, entry.second, AudioState::PAUSED, AudioState::PLAYING);
}

void AudioEngine::stop(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end()) {
        s_implementation->stop(audioID);
        // If stop has already come back into removeAudio for this id, the second call finds no
        // record and returns.
        removeAudio(audioID);
    }
}

void AudioEngine::removeAudio(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end())
        return;
    if (it->second.profileState)
        it->second.profileState->audioIds.remove(audioID);
    // The id leaves both lists while the record still exists, because the record holds the
    // pointers to them. The path entry stays, even when its list is empty.
    s_pathTable[*it->second.filePath].remove(audioID);
    s_instanceTable.erase(audioID);
}

void AudioEngine::stopAll()
{
    if (!s_implementation)
        return;
    s_implementation->stopAll();
    for (auto& entry : s_instanceTable) {
        // Profiles outlive the sounds, so their ids are taken out one at a time; an id left behind
        // would count against maxInstances.
        if (entry.second.profileState)
            entry.second.profileState->audioIds.remove(entry.first);
    }
    s_pathTable.clear();
    s_instanceTable.clear();
}

void AudioEngine::uncache(const std::string& filePath)
{
    auto pathEntry = s_pathTable.find(filePath);
    if (pathEntry != s_pathTable.end()) {
        // stop may come back into removeAudio, which edits the table's list.
        const std::list<int> ids = pathEntry->second;
        for (int audioID : ids) {
            s_implementation->stop(audioID);
            auto info = s_instanceTable.find(audioID);
            if (info != s_instanceTable.end()) {
                if (info->second.profileState)
                    info->second.profileState->audioIds.remove(audioID);
                s_instanceTable.erase(info);
            }
        }
        // Erased after the records, whose filePath points at this entry's key.
        s_pathTable.erase(filePath);
    }
    if (s_implementation)
        s_implementation->uncache(filePath);
}

void AudioEngine::uncacheAll()
{
    if (!s_implementation)
        return;
    stopAll();
    s_implementation->uncacheAll();
}

float AudioEngine::getDuration(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end() || it->second.state == AudioState::INITIALIZING)
        return TIME_UNKNOWN;
    // Asked for once and then kept; while the answer is TIME_UNKNOWN, the next call asks again.
    if (it->second.duration == TIME_UNKNOWN)
        it->second.duration = s_implementation->getDuration(audioID);
    return it->second.duration;
}

bool AudioEngine::setCurrentTime(int audioID, float time)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end() || it->second.state == AudioState::INITIALIZING)
        return false;
    return s_implementation->setCurrentTime(audioID, time);
}

float AudioEngine::getCurrentTime(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end() || it->second.state == AudioState::INITIALIZING)
        return 0.0f;
    return s_implementation->getCurrentTime(audioID);
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end())
        s_implementation->setFinishCallback(audioID, callback);
}

bool AudioEngine::setMaxAudioInstance(unsigned int maxInstances)
{
    // Accepts 1 to 24. Lowering the limit stops nothing: with 10 sounds running and a limit of 5,
    // new ones are refused until fewer than 5 remain.
    if (maxInstances > 0 && maxInstances <= kMaxInstancesLimit) {
        s_instanceLimit = maxInstances;
        return true;
    }
    return false;
}

unsigned int AudioEngine::getMaxAudioInstance()
{
    return s_instanceLimit;
}

bool AudioEngine::isLoop(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end())
        return it->second.loop;
    log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

float AudioEngine::getVolume(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end())
        return it->second.volume;
    log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

AudioEngine::AudioState AudioEngine::getState(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    // ERROR is also the answer for a sound that has ended and been removed.
    return it != s_instanceTable.end() ? it->second.state : AudioState::ERROR;
}

AudioProfile* AudioEngine::getProfile(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it != s_instanceTable.end() && it->second.profileState)
        return &it->second.profileState->profile;
    return nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName)
{
    auto it = s_profileTable.find(profileName);
    return it != s_profileTable.end() ? &it->second.profile : nullptr;
}

AudioProfile* AudioEngine::getDefaultProfile()
{
    // Made on first request; from then on play2d applies it to sounds that name no profile. The
    // caller gets the live settings, so changes take effect at the next play, and the pointer is
    // dead after end.
    if (s_defaultProfileState == nullptr)
        s_defaultProfileState = new (std::nothrow) AudioProfileState();
    return s_defaultProfileState ? &s_defaultProfileState->profile : nullptr;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    if (!s_enabled) {
        // Answered at once, before preload returns, so callers must expect the callback during the
        // call itself.
        if (callback)
            callback(false);
        return;
    }
    if (!soundFileAccepted("preload", filePath)) {
        if (callback)
            callback(false);
        return;
    }
    lazyInit();
    if (!s_implementation)
        return;
    s_implementation->preload(filePath, callback);
}

void AudioEngine::addWorkerTask(std::function<void()> task)
{
    lazyInit();
    if (s_implementation && s_workerPool)
        s_workerPool->addTask(std::move(task));
}

int AudioEngine::getPlayingAudioCount()
{
    // Counts records, so paused sounds and ones still INITIALIZING are included.
    return int(s_instanceTable.size());
}

void AudioEngine::setEnabled(bool isEnabled)
{
    if (s_enabled != isEnabled) {
        s_enabled = isEnabled;
        // Running sounds end here, but the implementation and the worker pool stay, so enabling
        // again needs no new start.
        if (!s_enabled)
            stopAll();
    }
}

bool AudioEngine::isEnabled()
{
    return s_enabled;
}

void AudioEngine::markPlaying(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    // The sound may have been removed while it was still loading; the missing id is then ignored.
    if (it != s_instanceTable.end())
        it->second.state = AudioState::PLAYING;
}

std::string AudioEngine::filePathOf(int audioID)
{
    auto it = s_instanceTable.find(audioID);
    if (it == s_instanceTable.end() || !it->second.filePath)
        return std::string();
    // Returned as a copy, which stays valid after the path entry is erased.
    return *it->second.filePath;
}

} // namespace experimental
} // namespace e2d
