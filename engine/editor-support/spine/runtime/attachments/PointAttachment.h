#pragma once
// A point with a direction on a bone (where to spawn a shot, where a hand
// holds something); never drawn.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

namespace spine {

struct Bone;

class PointAttachment : public Attachment {
public:
    explicit PointAttachment(const std::string& name) : Attachment(AttachmentType::Point, name) {}

    // In the bone's space; rotation in degrees from the bone's x axis.
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    Color color;

    // Skeleton-space position and direction (degrees) on the posed bone.
    void computeWorldPosition(const Bone& bone, float* worldX, float* worldY) const;
    float computeWorldRotation(const Bone& bone) const;
};

} // namespace spine
