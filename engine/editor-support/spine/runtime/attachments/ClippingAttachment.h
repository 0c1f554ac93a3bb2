#pragma once
// A polygon that clips what the following slots in the draw order draw, up
// to and including its end slot, or to the end of the draw order when that
// is its own slot or one drawn before it; never drawn itself.

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"

namespace spine {

class ClippingAttachment : public VertexAttachment {
public:
    explicit ClippingAttachment(const std::string& name) : VertexAttachment(AttachmentType::Clipping, name) {}

    // The last slot clipped (its index); -1: to the end of the draw order.
    int endSlot = -1;
};

} // namespace spine
