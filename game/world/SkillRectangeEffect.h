#pragma once
// One-pass effects on the walkable cells of a rectangle in front of the
// caster: length cells ahead (the caster's cell included) and width cells
// across. A scan that finds no walkable cell is tried again next frame.

#include "world/SpriteSkillEffect.h"

#include <vector>

namespace e2d {

class SkillRectangeEffect : public SpriteSkillEffect {
public:
    // Longer or wider rectangles are cut to this many cells (scripts pass
    // what the server sends).
    static constexpr int kMaxReach = 32;

    SkillRectangeEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int x, int y,
                        int length, int width);
    ~SkillRectangeEffect() override;

    void onRender() override;
    void forgetEffects() override;

    const std::vector<SpriteThingEffect*>& getCellEffects() const { return _list; }

private:
    int _length;
    int _width;
    std::vector<SpriteThingEffect*> _list;
};

} // namespace e2d
