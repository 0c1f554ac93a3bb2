/*
 * Blends keyed vertices into a slot's deform array, where an empty array stands for the setup
 * shape. apply first checks that the slot's bone is active and that the shown attachment takes its
 * deforms from this timeline's attachment. It then samples the keys into the scratch buffer and
 * combines them with the deform according to blend and alpha. For unweighted vertices the
 * attachment must hold at least as many setup values as a key.
 */
#include "editor-support/spine/runtime/animation/DeformTimeline.h"

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

DeformTimeline::DeformTimeline(int slotIndex, const VertexAttachment* attachment, int valuesPerKey, int frameCount)
    : CurveTimeline(valuesPerKey, frameCount), _slotIndex(slotIndex), _attachment(attachment),
      _valuesPerKey(valuesPerKey)
{
}

long long DeformTimeline::getPropertyId() const
{
    // The slot takes the low 12 bits, the serial starts at bit 12 and the kind at bit 40, so slot
    // indices must stay below 4096 to keep ids distinct. Serial 3 and slot 5 add 12293 to the
    // kind's part.
    return (static_cast<long long>(TimelineKind::Deform) << 40) + (static_cast<long long>(_attachment->serial) << 12) +
           _slotIndex;
}

void DeformTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float alpha, MixBlend blend,
                           MixDirection) const
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    if (!slot.bone.active)
        return;
    // Keys of the attachment shown, or of the mesh a linked mesh takes its
    // deforms from.
    const VertexAttachment* shown = VertexAttachment::of(slot.attachment);
    if (!shown || shown->deformAttachment != _attachment)
        return;
    const std::vector<float>& setup = _attachment->vertices;
    const bool weighted = !_attachment->bones.empty();
    // Unweighted: the setup vertices; weighted: no offset.
    auto setupValue = [&](std::size_t i) { return weighted ? 0.0f : setup[i]; };
    std::vector<float>& deform = slot.deform;
    const std::size_t count = static_cast<std::size_t>(_valuesPerKey);
    // With no current deform there is nothing to mix from, so the blend starts at the setup
    // values, not at the zeros resize would fill in.
    if (deform.empty())
        blend = MixBlend::Setup;

    std::vector<float>& keyed = _scratch;
    keyed.resize(count);
    if (!sample(time, keyed.data())) {
        if (blend == MixBlend::Setup) {
            deform.clear();
        } else if (blend == MixBlend::First) {
            if (alpha == 1.0f) {
                deform.clear();
                return;
            }
            deform.resize(count);
            for (std::size_t i = 0; i < count; ++i)
                deform[i] += (setupValue(i) - deform[i]) * alpha;
        }
        return;
    }
    // Also true for an array of another length, whose contents Add must not build on at full
    // alpha.
    const bool wasEmpty = deform.size() != count;
    deform.resize(count);
    if (alpha == 1.0f) {
        if (blend == MixBlend::Add && !wasEmpty) {
            for (std::size_t i = 0; i < count; ++i)
                deform[i] += keyed[i] - setupValue(i);
        } else {
            deform.assign(keyed.begin(), keyed.end());
        }
        return;
    }
    // Take setup 10, current 11, key 14 and alpha 0.5: Setup gives 12 and ignores the current
    // value, First and Replace give 12.5, and Add puts half the key's offset on top for 13.
    switch (blend) {
    case MixBlend::Setup:
        for (std::size_t i = 0; i < count; ++i)
            deform[i] = setupValue(i) + (keyed[i] - setupValue(i)) * alpha;
        break;
    case MixBlend::First:
    case MixBlend::Replace:
        for (std::size_t i = 0; i < count; ++i)
            deform[i] += (keyed[i] - deform[i]) * alpha;
        break;
    case MixBlend::Add:
        for (std::size_t i = 0; i < count; ++i)
            deform[i] += (keyed[i] - setupValue(i)) * alpha;
        break;
    }
}

} // namespace spine
