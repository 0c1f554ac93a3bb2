#pragma once
// Adds an armature's sprite sheets to the sprite-frame cache and holds an
// extra reference on every frame of each sheet, so that the frames survive a
// purge of unused frames until the armature file that brought them is
// removed. Main thread only.

#include <map>
#include <string>
#include <vector>

namespace e2d {
class SpriteFrame;
}

namespace studio {

class SpriteFrameKeeper {
public:
    static SpriteFrameKeeper* getInstance();
    // Removes every sheet held (as removeSpriteFrameFromFile) and forgets
    // the keeper.
    static void purge();

    SpriteFrameKeeper() = default;
    ~SpriteFrameKeeper();
    SpriteFrameKeeper(const SpriteFrameKeeper&) = delete;
    SpriteFrameKeeper& operator=(const SpriteFrameKeeper&) = delete;

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
    void removeSpriteFrameFromFile(const std::string& plistPath);

    // Holds each frame the sheet's "frames" dictionary names, once per path.
    void retainSpriteFrames(const std::string& plistPath);
    void releaseSpriteFrames(const std::string& plistPath);

    bool isHolding(const std::string& plistPath) const { return _usingSpriteFrames.count(plistPath) != 0; }

private:
    // Sheet path to the frames retained for it (null for names the cache
    // did not have).
    std::map<std::string, std::vector<e2d::SpriteFrame*>> _usingSpriteFrames;
};

} // namespace studio
