/*
 * Applies the translate, shear and scale timelines, which share a layout of two values per key and
 * one bone index. Translate and shear treat the values as offsets and go through applyOffsets,
 * differing only in the bone fields they name. Scale treats them as factors and needs its own
 * blending, because a sign cannot be mixed gradually without passing through zero. Inactive bones
 * are left untouched.
 */
#include "editor-support/spine/runtime/animation/TranslateTimeline.h"

#include "editor-support/spine/runtime/animation/ScaleTimeline.h"
#include "editor-support/spine/runtime/animation/ShearTimeline.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <cmath>

namespace spine {

namespace {

// One value keyed as a change from its setup value.
void blendOffset(float& current, float setup, float offset, float alpha, MixBlend blend)
{
    // With current 12, setup 10, offset 4 and alpha 0.5, Setup gives 12, First and Replace give
    // 13, and Add gives 14.
    switch (blend) {
    case MixBlend::Setup:
        current = setup + offset * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        current += (setup + offset - current) * alpha;
        break;
    case MixBlend::Add:
        current += offset * alpha;
        break;
    }
}

// Before the first key: back to the setup value as far as the blend says.
void beforeFirstKey(float& current, float setup, float alpha, MixBlend blend)
{
    // Replace and Add fall through both tests and leave the value to whatever posed it earlier.
    if (blend == MixBlend::Setup)
        current = setup;
    else if (blend == MixBlend::First)
        current += (setup - current) * alpha;
}

} // namespace

Bone& TranslateTimeline::bone(Skeleton& skeleton) const
{
    return *skeleton.getBones()[static_cast<std::size_t>(_boneIndex)];
}

// The member pointers choose which two fields are posed, and each bone field must be paired with
// its own setup field. The sampled values are matched by position: value[0] goes to first and
// value[1] to second.
void TranslateTimeline::applyOffsets(Skeleton& skeleton, float time, float alpha, MixBlend blend, float Bone::*first,
                                     float BoneData::*setupFirst, float Bone::*second,
                                     float BoneData::*setupSecond) const
{
    Bone& b = bone(skeleton);
    if (!b.active)
        return;
    float value[2];
    if (!sample(time, value)) {
        beforeFirstKey(b.*first, b.data.*setupFirst, alpha, blend);
        beforeFirstKey(b.*second, b.data.*setupSecond, alpha, blend);
        return;
    }
    blendOffset(b.*first, b.data.*setupFirst, value[0], alpha, blend);
    blendOffset(b.*second, b.data.*setupSecond, value[1], alpha, blend);
}

void TranslateTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha,
                              MixBlend blend, MixDirection) const
{
    applyOffsets(skeleton, time, alpha, blend, &Bone::x, &BoneData::x, &Bone::y, &BoneData::y);
}

void ShearTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                          MixDirection) const
{
    // Shear angles mix linearly, just like positions, with no wrapping at 180 degrees as rotation
    // has.
    applyOffsets(skeleton, time, alpha, blend, &Bone::shearX, &BoneData::shearX, &Bone::shearY, &BoneData::shearY);
}

namespace {

float signOf(float value)
{
    // Zero has sign 0, so a magnitude multiplied by it becomes 0.
    return value > 0.0f ? 1.0f : value < 0.0f ? -1.0f : 0.0f;
}

// A scale keyed as a factor of the setup scale. Mixing takes the magnitude
// toward the key's and flips the sign at once: the key's sign when mixing
// in, the pose's own when mixing out.
void blendScale(float& current, float setup, float target, float alpha, MixBlend blend, MixDirection direction)
{
    // At full weight the target is taken exactly, sign included, in either direction. Add still
    // contributes only the change from setup: current 3, setup 2 and target 4 give 5.
    if (alpha == 1.0f) {
        if (blend == MixBlend::Add)
            current += target - setup;
        else
            current = target;
        return;
    }
    if (direction == MixDirection::Out) {
        switch (blend) {
        case MixBlend::Setup:
            // Only the magnitude moves: setup 2, target -3 and alpha 0.5 give 2 + (3 - 2) * 0.5 =
            // 2.5, still positive.
            current = setup + (std::abs(target) * signOf(setup) - setup) * alpha;
            break;
        case MixBlend::First:
        case MixBlend::Replace:
            current += (std::abs(target) * signOf(current) - current) * alpha;
            break;
        case MixBlend::Add:
            // An added key fading out keeps the sign of the pose beneath
            // it, like the other blends: only its magnitude is added.
            current += (std::abs(target) * signOf(current) - setup) * alpha;
            break;
        }
        return;
    }
    switch (blend) {
    case MixBlend::Setup: {
        // Gives the starting value the target's sign before mixing: setup 2, target -3 and alpha
        // 0.5 start from -2 and give -2.5, with no passage through 0.
        const float from = std::abs(setup) * signOf(target);
        current = from + (target - from) * alpha;
        break;
    }
    case MixBlend::First:
    case MixBlend::Replace: {
        const float from = std::abs(current) * signOf(target);
        current = from + (target - from) * alpha;
        break;
    }
    case MixBlend::Add: {
        const float sign = signOf(target);
        // Both the pose and the setup scale take the target's sign before the change is added:
        // current 2, setup 1, target -3 and alpha 0.5 give -2 + (-3 + 1) * 0.5 = -3.
        current = std::abs(current) * sign + (target - std::abs(setup) * sign) * alpha;
        break;
    }
    }
}

} // namespace

void ScaleTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                          MixDirection direction) const
{
    Bone& b = bone(skeleton);
    if (!b.active)
        return;
    float value[2];
    if (!sample(time, value)) {
        beforeFirstKey(b.scaleX, b.data.scaleX, alpha, blend);
        beforeFirstKey(b.scaleY, b.data.scaleY, alpha, blend);
        return;
    }
    // The keyed factor is turned into an absolute scale first, since blendScale compares it with
    // the setup and current scales: factor 1.5 on a setup scale of 2 gives a target of 3.
    blendScale(b.scaleX, b.data.scaleX, value[0] * b.data.scaleX, alpha, blend, direction);
    blendScale(b.scaleY, b.data.scaleY, value[1] * b.data.scaleY, alpha, blend, direction);
}

} // namespace spine
