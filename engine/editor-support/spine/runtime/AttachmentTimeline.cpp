/*
 * Switches the attachment of one slot at keyed times. Nothing is blended: the latest key at or
 * before the applied time decides, and before the first key the slot is left alone.
 */
#include "editor-support/spine/runtime/AttachmentTimeline.h"

#include "editor-support/spine/runtime/Skeleton.h"

#include <algorithm>

namespace spine {

AttachmentTimeline::AttachmentTimeline(int slotIndex, int frameCount)
    : _slotIndex(slotIndex), _times(static_cast<std::size_t>(frameCount)), _names(static_cast<std::size_t>(frameCount))
{
}

// Keys must be set in ascending time, since apply searches them by bisection.
void AttachmentTimeline::setFrame(int frame, float time, const std::string& attachmentName)
{
    _times[static_cast<std::size_t>(frame)] = time;
    _names[static_cast<std::size_t>(frame)] = attachmentName;
}

void AttachmentTimeline::apply(Skeleton& skeleton, float, float time, std::vector<spEvent*>*, float, MixMode) const
{
    if (_times.empty() || time < _times.front())
        return;
    // With keys at 0, 1 and 2, time 1 gives 2 - 1 = 1. The return above keeps the index from
    // falling below 0.
    const std::size_t frame =
        static_cast<std::size_t>(std::upper_bound(_times.begin(), _times.end(), time) - _times.begin()) - 1;
    Slot& slot = *skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)];
    const std::string& name = _names[frame];
    // An empty name is a key that empties the slot.
    slot.attachment = name.empty() ? nullptr : skeleton.getAttachment(_slotIndex, name);
}

void AttachmentTimeline::resetToSetupPose(Skeleton& skeleton) const
{
    skeleton.getSlots()[static_cast<std::size_t>(_slotIndex)]->setAttachmentToSetupPose(skeleton);
}

} // namespace spine
