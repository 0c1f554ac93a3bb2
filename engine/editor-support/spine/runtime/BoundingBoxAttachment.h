#pragma once
// A polygon on a bone for hit tests; never drawn.

#include "editor-support/spine/runtime/Attachment.h"

#include <vector>

namespace spine {

class BoundingBoxAttachment : public Attachment {
public:
    explicit BoundingBoxAttachment(const std::string& name) : Attachment(AttachmentType::BoundingBox, name) {}

    // x, y per vertex in the slot bone's space.
    std::vector<float> vertices;
};

} // namespace spine
