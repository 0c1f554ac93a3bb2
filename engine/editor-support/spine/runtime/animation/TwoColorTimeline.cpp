/*
 * Blends a slot's light and dark colours together from seven sampled values. The light colour
 * takes the first four and the dark colour the last three, as no dark alpha is keyed. Slots whose
 * bone is inactive are skipped, and colours that were blended or keyed are clamped at the end.
 */
#include "editor-support/spine/runtime/animation/TwoColorTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

namespace {

// Moves the channels by the same fraction of their remaining distance; passing a channel's own
// value as its target leaves it unchanged.
void moveToward(Color& color, float r, float g, float b, float a, float alpha)
{
    color.r += (r - color.r) * alpha;
    color.g += (g - color.g) * alpha;
    color.b += (b - color.b) * alpha;
    color.a += (a - color.a) * alpha;
}

} // namespace

void TwoColorTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                             MixDirection) const
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    if (!slot.bone.active)
        return;
    const Color& light = slot.data.color;
    const Color& dark = slot.data.darkColor;
    float value[7];
    if (!sample(time, value)) {
        if (blend == MixBlend::Setup) {
            slot.color = light;
            slot.darkColor = dark;
        } else if (blend == MixBlend::First) {
            moveToward(slot.color, light.r, light.g, light.b, light.a, alpha);
            // The dark alpha is given as its own target, so only red, green and blue ease back.
            moveToward(slot.darkColor, dark.r, dark.g, dark.b, slot.darkColor.a, alpha);
            slot.color.clamp();
            slot.darkColor.clamp();
        }
        return;
    }
    // At full weight the blend makes no difference: the keyed channels are written directly.
    if (alpha == 1.0f) {
        slot.color = Color(value[0], value[1], value[2], value[3]);
        slot.darkColor = Color(value[4], value[5], value[6], slot.darkColor.a);
    } else {
        // Setup first loads the setup colours so that the shared move below starts from them:
        // setup red 0.2, key 1 and alpha 0.5 give 0.6 whatever the slot showed before. The other
        // blends start from the slot's current colours.
        if (blend == MixBlend::Setup) {
            slot.color = light;
            slot.darkColor = dark;
        }
        moveToward(slot.color, value[0], value[1], value[2], value[3], alpha);
        moveToward(slot.darkColor, value[4], value[5], value[6], slot.darkColor.a, alpha);
    }
    slot.color.clamp();
    slot.darkColor.clamp();
}

} // namespace spine
