#pragma once
// A polygon on a bone (or weighted over several) for hit tests; never drawn.

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"

namespace spine {

class BoundingBoxAttachment : public VertexAttachment {
public:
    explicit BoundingBoxAttachment(const std::string& name) : VertexAttachment(AttachmentType::BoundingBox, name) {}
};

} // namespace spine
