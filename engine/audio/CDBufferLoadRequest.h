#pragma once
// One buffer to fill from one file, for CDSoundEngine::loadBuffersAsynchronously.

#include <string>

class CDBufferLoadRequest {
public:
    CDBufferLoadRequest(int soundId, const std::string& filePath) : _filePath(filePath), _soundId(soundId) {}
    const std::string& filePath() const { return _filePath; }
    int soundId() const { return _soundId; }

private:
    std::string _filePath;
    int _soundId;
};
