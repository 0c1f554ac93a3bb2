/*
 * Keeps a file-to-id map and a stack of spare ids, so each loaded file holds one id until it is
 * released.
 */
#include "audio/CDBufferManager.h"

#include "audio/CDSoundEngine.h"

CDBufferManager::CDBufferManager(std::shared_ptr<CDSoundEngine> soundEngine) : _soundEngine(std::move(soundEngine))
{
    _loadedBuffers.reserve(64);
}

int CDBufferManager::bufferForFile(const std::string& filePath, bool create)
{
    auto it = _loadedBuffers.find(filePath);
    if (it != _loadedBuffers.end())
        return it->second;
    if (!create)
        return -1;
    int soundId;
    // After ids 0, 1 and 2, releasing 1 makes the next new file reuse 1; 3 follows only when no
    // spare is left.
    if (!_freedBuffers.empty()) {
        soundId = _freedBuffers.back();
        _freedBuffers.pop_back();
    } else {
        soundId = _nextBufferId++;
    }
    if (_soundEngine && _soundEngine->loadBuffer(soundId, filePath)) {
        _loadedBuffers[filePath] = soundId;
        return soundId;
    }
    // A failed load, or a missing engine, returns the id for reuse.
    _freedBuffers.push_back(soundId);
    return -1;
}

void CDBufferManager::releaseBufferForFile(const std::string& filePath)
{
    const int soundId = bufferForFile(filePath, false);
    // Unknown files stop here, so an id is not put on the spare list twice.
    if (soundId == -1)
        return;
    if (_soundEngine)
        _soundEngine->unloadBuffer(soundId);
    _loadedBuffers.erase(filePath);
    _freedBuffers.push_back(soundId);
}
