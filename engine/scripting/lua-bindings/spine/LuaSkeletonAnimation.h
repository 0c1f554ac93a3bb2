#pragma once
// The skeleton animation node scripts create ("sp.SkeletonAnimation:create"):
// on destruction it first drops every script handler registered for it.

#include "editor-support/spine/SkeletonAnimation.h"

#include <string>

namespace e2d {

class LuaSkeletonAnimation : public spine::SkeletonAnimation {
public:
    // Reads the atlas file, then the skeleton file with it (the node owns
    // the atlas). Autoreleased; null (with the readers' log line) when a file
    // is refused.
    static LuaSkeletonAnimation* createWithFile(const std::string& skeletonDataFile, const std::string& atlasFile,
                                                float scale = 1.0f);

protected:
    LuaSkeletonAnimation() = default;
    ~LuaSkeletonAnimation() override;
};

} // namespace e2d
