/*
 * Blends a slot's colour towards the keyed colour at the applied time, and leaves it alone when
 * sample finds no key yet.
 */
#include "editor-support/spine/runtime/ColorTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

namespace spine {

void ColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                          MixMode mode) const
{
    float value[4];
    if (!sample(time, value))
        return;
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    // FromSetup adds the key's distance from the setup colour, so a slot at setup 1 with key 0.5
    // and alpha 0.5 ends at 0.75.
    const Color& from = mode == MixMode::FromSetup ? slot.data.color : slot.color;
    slot.color.r += (value[0] - from.r) * alpha;
    slot.color.g += (value[1] - from.g) * alpha;
    slot.color.b += (value[2] - from.b) * alpha;
    slot.color.a += (value[3] - from.a) * alpha;
    slot.color.clamp();
}

void ColorTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    slot.color = slot.data.color;
}

} // namespace spine
