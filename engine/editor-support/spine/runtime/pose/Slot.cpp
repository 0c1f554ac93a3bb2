/*
 * Keeps a slot's colours, attachment and deform in step: a new slot shows nothing until a setup
 * call looks up its attachment through the skeleton.
 */
#include "editor-support/spine/runtime/pose/Slot.h"

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"

namespace spine {

Slot::Slot(const SlotData& slotData, Bone& slotBone)
    : data(slotData), bone(slotBone), color(slotData.color), darkColor(slotData.darkColor)
{
}

void Slot::setToSetupPose(const Skeleton& skeleton)
{
    color = data.color;
    darkColor = data.darkColor;
    // Cleared here because setAttachment returns early when the setup attachment is already shown,
    // which would leave the old deform in place.
    deform.clear();
    setAttachmentToSetupPose(skeleton);
}

void Slot::setAttachmentToSetupPose(const Skeleton& skeleton)
{
    setAttachment(data.attachmentName.empty() ? nullptr : skeleton.getAttachment(data.index, data.attachmentName));
}

void Slot::setAttachment(Attachment* shown)
{
    if (shown == attachment)
        return;
    const VertexAttachment* before = VertexAttachment::of(attachment);
    const VertexAttachment* after = VertexAttachment::of(shown);
    if (!before || !after || before->deformAttachment != after->deformAttachment)
        deform.clear();
    attachment = shown;
}

} // namespace spine
