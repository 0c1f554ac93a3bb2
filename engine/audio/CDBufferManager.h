#pragma once
// Maps sound files to sound-engine buffer ids and recycles the ids it gets
// back (last given back, first reused). Main thread only.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CDSoundEngine;

class CDBufferManager {
public:
    explicit CDBufferManager(std::shared_ptr<CDSoundEngine> soundEngine);

    // The file's buffer id; with create, a file not loaded yet is loaded into
    // a fresh id. -1 when there is none or the load failed.
    int bufferForFile(const std::string& filePath, bool create);
    void releaseBufferForFile(const std::string& filePath);

private:
    std::unordered_map<std::string, int> _loadedBuffers;
    std::vector<int> _freedBuffers;
    // Not owned in spirit: the manager that made it owns the engine; the
    // reference only keeps it valid while this object lives.
    std::shared_ptr<CDSoundEngine> _soundEngine;
    int _nextBufferId = 0;
};
