/*
 * Samples the keyed colour through CurveTimeline and blends it into the slot's colour by alpha.
 * Add is handled like First and Replace: the colour moves from its current value toward the key.
 * The mix direction plays no part.
 */
#include "editor-support/spine/runtime/animation/ColorTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

void ColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                          MixDirection) const
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    if (!slot.bone.active)
        return;
    const Color& setup = slot.data.color;
    float value[4];
    if (!sample(time, value)) {
        // Before the first key, Setup restores the colour at once whatever alpha is, First fades
        // toward it, and the other blends change nothing.
        if (blend == MixBlend::Setup) {
            slot.color = setup;
        } else if (blend == MixBlend::First) {
            slot.color.r += (setup.r - slot.color.r) * alpha;
            slot.color.g += (setup.g - slot.color.g) * alpha;
            slot.color.b += (setup.b - slot.color.b) * alpha;
            slot.color.a += (setup.a - slot.color.a) * alpha;
            slot.color.clamp();
        }
        return;
    }
    if (alpha == 1.0f) {
        slot.color = Color(value[0], value[1], value[2], value[3]);
    } else {
        // Starting from setup keeps earlier poses out: setup red 1, key 0 and alpha 0.25 give
        // 0.75.
        if (blend == MixBlend::Setup)
            slot.color = setup;
        slot.color.r += (value[0] - slot.color.r) * alpha;
        slot.color.g += (value[1] - slot.color.g) * alpha;
        slot.color.b += (value[2] - slot.color.b) * alpha;
        slot.color.a += (value[3] - slot.color.a) * alpha;
    }
    slot.color.clamp();
}

} // namespace spine
