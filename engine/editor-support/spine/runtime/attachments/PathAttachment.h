#pragma once
// A path of cubic Bezier segments on a bone (or weighted over several):
// per segment an anchor, two handles, the next anchor. Path constraints
// move bones along it; it is never drawn.

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"

#include <vector>

namespace spine {

class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(const std::string& name) : VertexAttachment(AttachmentType::Path, name) {}
    // The length of each segment in the setup pose.
    std::vector<float> lengths;
    // The last anchor joins the first.
    bool closed = false;
    // Positions along the path are spread evenly by length.
    bool constantSpeed = true;
};

} // namespace spine
