#pragma once
// A polygon that clips what the following slots draw, up to and including
// its end slot; never drawn itself.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <vector>

namespace spine {

struct Slot;

class ClippingAttachment : public Attachment {
public:
    explicit ClippingAttachment(const std::string& name) : Attachment(AttachmentType::Clipping, name) {}

    // The last slot clipped (its index); -1: to the end of the draw order.
    int endSlot = -1;
    // As a bounding box's (see BoundingBoxAttachment).
    // How the editor draws it.
    Color color;
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;

    void computeWorldVertices(const Slot& slot, float* worldVertices) const;
};

} // namespace spine
