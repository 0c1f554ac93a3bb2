/*
 * Puts a slot back to its data's tints and attachment; the constructor sets only the tints,
 * because finding the attachment takes a skeleton to look it up in.
 */
#include "editor-support/spine/runtime/Slot.h"

#include "editor-support/spine/runtime/Skeleton.h"

namespace spine {

Slot::Slot(const SlotData& slotData, Bone& slotBone)
    : data(slotData), bone(slotBone), color(slotData.color), darkColor(slotData.darkColor)
{
}

void Slot::setToSetupPose(const Skeleton& skeleton)
{
    color = data.color;
    darkColor = data.darkColor;
    setAttachmentToSetupPose(skeleton);
}

void Slot::setAttachmentToSetupPose(const Skeleton& skeleton)
{
    attachment = data.attachmentName.empty() ? nullptr : skeleton.getAttachment(data.index, data.attachmentName);
}

} // namespace spine
