#pragma once
// A slot of a live skeleton: the attachment it shows now and its tint.

#include "editor-support/spine/runtime/data/Color.h"
#include "editor-support/spine/runtime/data/SlotData.h"

#include <vector>

namespace spine {

class Attachment;
class Skeleton;
struct Bone;

struct Slot {
    Slot(const SlotData& slotData, Bone& slotBone);

    const SlotData& data;
    Bone& bone;
    Color color;
    // The colour the texture's black is tinted toward (two-colour tint); its
    // alpha is unused.
    Color darkColor;
    Attachment* attachment = nullptr;
    // Deformed vertex values of the shown vertex attachment (see
    // DeformTimeline); empty: its own vertices.
    std::vector<float> deform;

    // Colour and attachment of the setup pose (the attachment is looked up
    // through the skeleton's skins).
    void setToSetupPose(const Skeleton& skeleton);
    void setAttachmentToSetupPose(const Skeleton& skeleton);
    // A deform is kept only when the new attachment follows the same deform
    // keys as the old one.
    void setAttachment(Attachment* shown);
    // Kept by the animation state while it applies: whether an entry keyed
    // the attachment (see AnimationState::apply).
    int attachmentState = 0;
};

} // namespace spine
