#pragma once
// A skill effect that follows its caster: drawn at the caster's root,
// just behind it or a few orders above, optionally raised by the caster's
// model height. A repeated cast adds passes to the running effect.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class SkillSelfEffect : public SpriteSkillEffect {
public:
    // zOffset: orders above the caster (below 1: one order behind it);
    // heightMode: 1 raises the effect by half the model height, 2 by all of it.
    SkillSelfEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int zOffset,
                    int heightMode);

    void onRender() override;
    void addOnceCount() override;
    int getLoopCount() const override;

private:
    int _zOffset;
    int _heightMode;
};

} // namespace e2d
