#pragma once
// Reads the two binary frame configuration files the scripts name and
// answers lookups: frame data (per config type and image id) and frame
// indexes (per id). The files come from outside: counts are bounded by the
// bytes actually present, and a file that asks for an absurd amount of
// memory is refused whole with one log line. Main thread only.

#include "base/Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace e2d {

class FrameData;
class FrameIndex;

class ConfigManager {
public:
    // Frame records one entry may expand to (directions x frames).
    static constexpr size_t kMaxRecordsPerEntry = size_t(1) << 16;
    // Frame records a whole file may expand to.
    static constexpr size_t kMaxRecordsPerFile = size_t(1) << 22;

    static ConfigManager* getInstance();
    static void destoryInstance();

    ConfigManager();
    virtual ~ConfigManager();
    ConfigManager(const ConfigManager&) = delete;
    ConfigManager& operator=(const ConfigManager&) = delete;

    void loadBizConfig(int32_t type, const std::string& path);
    virtual void loadActionConfig(const std::string& path);
    // The file readers over bytes (also the fuzzing entries). False when the
    // bytes were refused; true also when they held nothing to add.
    bool loadBizConfigBytes(int32_t type, const uint8_t* data, size_t size, const std::string& sourceName);
    bool loadActionConfigBytes(const uint8_t* data, size_t size, const std::string& sourceName);

    FrameData* getFrameData(int32_t type, int32_t id) const;
    FrameIndex* getFrameIndex(int32_t id) const;
    ValueVector getConfigData(int32_t type, int32_t id, int direction, int frame) const;

private:
    std::unordered_map<int32_t, std::unordered_map<int32_t, std::unique_ptr<FrameData>>> _frameData;
    std::unordered_map<int32_t, std::unique_ptr<FrameIndex>> _frameIndexes;
};

} // namespace e2d
