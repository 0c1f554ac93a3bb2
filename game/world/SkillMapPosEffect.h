#pragma once
// A skill effect placed once, for one pass: at a map cell, or at the
// caster's position when it follows the caster. One pixel up or down so that
// depth ordering puts it just behind or just in front of the sprites of
// that row.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class SkillMapPosEffect : public SpriteSkillEffect {
public:
    // depthSide 1 or more: in front of the row; followCaster 1: at the caster.
    SkillMapPosEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int x, int y,
                      int depthSide, int followCaster);

    void onRender() override;

private:
    int _depthSide;
    int _followCaster;
};

} // namespace e2d
