#pragma once
// The process-wide registry of animations by name. Reads animation property
// lists in two versions; version 2 names sprite sheets, relative to the
// animation file, that are loaded through the sprite-frame cache first.
// Entries of the wrong type, and sheet names that would leave the file's
// folder, are refused with a log line and skipped. Main thread only.

#include "2d/sprites/Animation.h"
#include "base/Ref.h"
#include "base/Value.h"

#include <string>
#include <unordered_map>

namespace e2d {

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    ~AnimationCache() override;
    bool init() { return true; }

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name) const;

    void addAnimationsWithFile(const std::string& plist);
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

    std::size_t getAnimationCount() const { return _animations.size(); }

protected:
    AnimationCache();

private:
    void parseVersion1(const ValueMap& animations);
    void parseVersion2(const ValueMap& animations);

    std::unordered_map<std::string, Animation*> _animations;
};

} // namespace e2d
