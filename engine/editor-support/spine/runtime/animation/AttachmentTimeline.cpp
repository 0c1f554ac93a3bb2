/*
 * Switches a slot to the attachment keyed at the applied time. apply settles the mixing-out case
 * first, then asks nameAt for the key in force and looks its name up in the skeleton. Times and
 * names are parallel arrays, and the search needs the times in ascending order.
 */
#include "editor-support/spine/runtime/animation/AttachmentTimeline.h"

#include "editor-support/spine/runtime/pose/Skeleton.h"

#include <algorithm>

namespace spine {

AttachmentTimeline::AttachmentTimeline(int slotIndex, int frameCount)
    : _slotIndex(slotIndex), _times(static_cast<std::size_t>(frameCount)), _names(static_cast<std::size_t>(frameCount))
{
}

void AttachmentTimeline::setFrame(int frame, float time, const std::string& attachmentName)
{
    _times[static_cast<std::size_t>(frame)] = time;
    _names[static_cast<std::size_t>(frame)] = attachmentName;
}

void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float, MixBlend blend,
                               MixDirection direction) const
{
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    if (!slot.bone.active)
        return;
    // Attachments switch, they do not blend: an animation mixing out from
    // the setup pose hands the slot back to its setup attachment.
    if (direction == MixDirection::Out) {
        if (blend == MixBlend::Setup)
            slot.setAttachmentToSetupPose(skeleton);
        return;
    }
    const std::string* name = nameAt(time);
    // Before the first key, Replace and Add leave the slot as it is.
    if (!name) {
        if (blend == MixBlend::Setup || blend == MixBlend::First)
            slot.setAttachmentToSetupPose(skeleton);
        return;
    }
    slot.setAttachment(name->empty() ? nullptr : skeleton.getAttachment(_slotIndex, *name));
}

const std::string* AttachmentTimeline::nameAt(float time) const
{
    if (_times.empty() || time < _times.front())
        return nullptr;
    // With keys at 0, 0.5 and 1, time 0.5 finds the key at 1 as the first later one, and one step
    // back gives index 1.
    const std::size_t frame =
        static_cast<std::size_t>(std::upper_bound(_times.begin(), _times.end(), time) - _times.begin()) - 1;
    return &_names[frame];
}

} // namespace spine
