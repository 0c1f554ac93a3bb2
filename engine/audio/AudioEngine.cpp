#include "audio/AudioEngine.h"

#include "audio/AudioEngineImpl.h"
#include "audio/AudioWorkerPool.h"
#include "base/Log.h"
#include "platform/FileUtils.h"

#include <algorithm>
#include <chrono>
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

template <class Map>
Map makeTable()
{
    Map map;
    map.max_load_factor(1.0f);
    return map;
}
} // namespace

const float AudioEngine::TIME_UNKNOWN = -1.0f;

std::unordered_map<int, AudioEngine::AudioInfo> AudioEngine::_audioIDInfoMap =
    makeTable<std::unordered_map<int, AudioEngine::AudioInfo>>();
std::unordered_map<std::string, std::list<int>> AudioEngine::_audioPathIDMap =
    makeTable<std::unordered_map<std::string, std::list<int>>>();
std::unordered_map<std::string, AudioEngine::ProfileHelper> AudioEngine::_audioPathProfileHelperMap =
    makeTable<std::unordered_map<std::string, AudioEngine::ProfileHelper>>();
unsigned int AudioEngine::_maxInstances = kMaxInstancesLimit;
AudioEngine::ProfileHelper* AudioEngine::_defaultProfileHelper = nullptr;
AudioEngineImpl* AudioEngine::_audioEngineImpl = nullptr;
AudioWorkerPool* AudioEngine::s_threadPool = nullptr;
bool AudioEngine::_isEnabled = true;

void AudioEngine::setTimeSource(std::function<double()> source)
{
    timeSource() = std::move(source);
}

double AudioEngine::now()
{
    if (timeSource())
        return timeSource()();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

bool AudioEngine::lazyInit()
{
    if (_audioEngineImpl == nullptr) {
        _audioEngineImpl = new (std::nothrow) AudioEngineImpl();
        if (!_audioEngineImpl || !_audioEngineImpl->init()) {
            delete _audioEngineImpl;
            _audioEngineImpl = nullptr;
            return false;
        }
    }
    if (_audioEngineImpl && s_threadPool == nullptr)
        s_threadPool = new (std::nothrow) AudioWorkerPool(4);
    return true;
}

void AudioEngine::end()
{
    // Records and players must not outlive the implementation they point
    // into, so everything is stopped first. The implementation goes before
    // the pool: a cache whose decode task is still queued waits for a worker
    // to take (and skip) it, which needs the workers alive.
    stopAll();
    delete _audioEngineImpl;
    _audioEngineImpl = nullptr;
    delete s_threadPool;
    s_threadPool = nullptr;
    delete _defaultProfileHelper;
    _defaultProfileHelper = nullptr;
}

int AudioEngine::play2d(const std::string& filePath, bool loop, float volume, const AudioProfile* profile)
{
    if (!_isEnabled || !lazyInit())
        return INVALID_AUDIO_ID;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils || !fileUtils->isFileExist(filePath))
        return INVALID_AUDIO_ID;

    ProfileHelper* profileHelper = _defaultProfileHelper;
    if (profile && (profileHelper == nullptr || profile != &profileHelper->profile)) {
        profileHelper = &_audioPathProfileHelperMap[profile->name];
        profileHelper->profile = *profile;
    }

    if (_audioIDInfoMap.size() >= _maxInstances) {
        log("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
        return INVALID_AUDIO_ID;
    }
    if (profileHelper) {
        if (profileHelper->profile.maxInstances != 0 &&
            profileHelper->audioIDs.size() >= profileHelper->profile.maxInstances) {
            log("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
            return INVALID_AUDIO_ID;
        }
        if (profileHelper->profile.minDelay > kTimeDelayPrecision) {
            double currentTime = now();
            if (profileHelper->lastPlayTime > kTimeDelayPrecision &&
                currentTime - profileHelper->lastPlayTime <= profileHelper->profile.minDelay) {
                log("Fail to play %s cause by limited minimum delay", filePath.c_str());
                return INVALID_AUDIO_ID;
            }
        }
    }

    volume = std::clamp(volume, 0.0f, 1.0f);
    int audioID = _audioEngineImpl->play2d(filePath, loop, volume);
    if (audioID == INVALID_AUDIO_ID)
        return INVALID_AUDIO_ID;

    auto pathEntry = _audioPathIDMap.emplace(filePath, std::list<int>()).first;
    pathEntry->second.push_back(audioID);

    AudioInfo& info = _audioIDInfoMap[audioID];
    info.volume = volume;
    info.loop = loop;
    info.filePath = &pathEntry->first;
    info.state = AudioState::INITIALIZING;
    if (profileHelper) {
        profileHelper->lastPlayTime = now();
        profileHelper->audioIDs.push_back(audioID);
    }
    info.profileHelper = profileHelper;
    return audioID;
}

void AudioEngine::setLoop(int audioID, bool loop)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.loop != loop) {
        _audioEngineImpl->setLoop(audioID, loop);
        it->second.loop = loop;
    }
}

void AudioEngine::setVolume(int audioID, float volume)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end())
        return;
    volume = std::clamp(volume, 0.0f, 1.0f);
    if (it->second.volume != volume) {
        _audioEngineImpl->setVolume(audioID, volume);
        it->second.volume = volume;
    }
}

void AudioEngine::pause(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.state == AudioState::PLAYING) {
        _audioEngineImpl->pause(audioID);
        it->second.state = AudioState::PAUSED;
    }
}

void AudioEngine::pauseAll()
{
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.state == AudioState::PLAYING) {
            _audioEngineImpl->pause(entry.first);
            entry.second.state = AudioState::PAUSED;
        }
    }
}

void AudioEngine::resume(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.state == AudioState::PAUSED) {
        _audioEngineImpl->resume(audioID);
        it->second.state = AudioState::PLAYING;
    }
}

void AudioEngine::resumeAll()
{
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.state == AudioState::PAUSED) {
            _audioEngineImpl->resume(entry.first);
            entry.second.state = AudioState::PLAYING;
        }
    }
}

void AudioEngine::stop(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end()) {
        _audioEngineImpl->stop(audioID);
        removeAudio(audioID);
    }
}

void AudioEngine::removeAudio(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end())
        return;
    if (it->second.profileHelper)
        it->second.profileHelper->audioIDs.remove(audioID);
    _audioPathIDMap[*it->second.filePath].remove(audioID);
    _audioIDInfoMap.erase(audioID);
}

void AudioEngine::stopAll()
{
    if (!_audioEngineImpl)
        return;
    _audioEngineImpl->stopAll();
    for (auto& entry : _audioIDInfoMap) {
        if (entry.second.profileHelper)
            entry.second.profileHelper->audioIDs.remove(entry.first);
    }
    _audioPathIDMap.clear();
    _audioIDInfoMap.clear();
}

void AudioEngine::uncache(const std::string& filePath)
{
    auto pathEntry = _audioPathIDMap.find(filePath);
    if (pathEntry != _audioPathIDMap.end()) {
        // stop may come back into removeAudio, which edits the table's list.
        const std::list<int> ids = pathEntry->second;
        for (int audioID : ids) {
            _audioEngineImpl->stop(audioID);
            auto info = _audioIDInfoMap.find(audioID);
            if (info != _audioIDInfoMap.end()) {
                if (info->second.profileHelper)
                    info->second.profileHelper->audioIDs.remove(audioID);
                _audioIDInfoMap.erase(info);
            }
        }
        _audioPathIDMap.erase(filePath);
    }
    if (_audioEngineImpl)
        _audioEngineImpl->uncache(filePath);
}

void AudioEngine::uncacheAll()
{
    if (!_audioEngineImpl)
        return;
    stopAll();
    _audioEngineImpl->uncacheAll();
}

float AudioEngine::getDuration(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING)
        return TIME_UNKNOWN;
    if (it->second.duration == TIME_UNKNOWN)
        it->second.duration = _audioEngineImpl->getDuration(audioID);
    return it->second.duration;
}

bool AudioEngine::setCurrentTime(int audioID, float time)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING)
        return false;
    return _audioEngineImpl->setCurrentTime(audioID, time);
}

float AudioEngine::getCurrentTime(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || it->second.state == AudioState::INITIALIZING)
        return 0.0f;
    return _audioEngineImpl->getCurrentTime(audioID);
}

void AudioEngine::setFinishCallback(int audioID, const std::function<void(int, const std::string&)>& callback)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end())
        _audioEngineImpl->setFinishCallback(audioID, callback);
}

bool AudioEngine::setMaxAudioInstance(unsigned int maxInstances)
{
    if (maxInstances > 0 && maxInstances <= kMaxInstancesLimit) {
        _maxInstances = maxInstances;
        return true;
    }
    return false;
}

unsigned int AudioEngine::getMaxAudioInstance()
{
    return _maxInstances;
}

bool AudioEngine::isLoop(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end())
        return it->second.loop;
    log("AudioEngine::isLoop-->The audio instance %d is non-existent", audioID);
    return false;
}

float AudioEngine::getVolume(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end())
        return it->second.volume;
    log("AudioEngine::getVolume-->The audio instance %d is non-existent", audioID);
    return 0.0f;
}

AudioEngine::AudioState AudioEngine::getState(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    return it != _audioIDInfoMap.end() ? it->second.state : AudioState::ERROR;
}

AudioProfile* AudioEngine::getProfile(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end() && it->second.profileHelper)
        return &it->second.profileHelper->profile;
    return nullptr;
}

AudioProfile* AudioEngine::getProfile(const std::string& profileName)
{
    auto it = _audioPathProfileHelperMap.find(profileName);
    return it != _audioPathProfileHelperMap.end() ? &it->second.profile : nullptr;
}

AudioProfile* AudioEngine::getDefaultProfile()
{
    if (_defaultProfileHelper == nullptr)
        _defaultProfileHelper = new (std::nothrow) ProfileHelper();
    return _defaultProfileHelper ? &_defaultProfileHelper->profile : nullptr;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback)
{
    if (!_isEnabled) {
        if (callback)
            callback(false);
        return;
    }
    lazyInit();
    if (!_audioEngineImpl)
        return;
    FileUtils* fileUtils = FileUtils::getInstance();
    if (!fileUtils || !fileUtils->isFileExist(filePath)) {
        if (callback)
            callback(false);
        return;
    }
    _audioEngineImpl->preload(filePath, callback);
}

void AudioEngine::addWorkerTask(std::function<void()> task)
{
    lazyInit();
    if (_audioEngineImpl && s_threadPool)
        s_threadPool->addTask(std::move(task));
}

int AudioEngine::getPlayingAudioCount()
{
    return int(_audioIDInfoMap.size());
}

void AudioEngine::setEnabled(bool isEnabled)
{
    if (_isEnabled != isEnabled) {
        _isEnabled = isEnabled;
        if (!_isEnabled)
            stopAll();
    }
}

bool AudioEngine::isEnabled()
{
    return _isEnabled;
}

void AudioEngine::markPlaying(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it != _audioIDInfoMap.end())
        it->second.state = AudioState::PLAYING;
}

std::string AudioEngine::filePathOf(int audioID)
{
    auto it = _audioIDInfoMap.find(audioID);
    if (it == _audioIDInfoMap.end() || !it->second.filePath)
        return std::string();
    return *it->second.filePath;
}

} // namespace experimental
} // namespace e2d
