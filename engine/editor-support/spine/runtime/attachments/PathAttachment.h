#pragma once
// A path of cubic Bezier segments on a bone (or weighted over several):
// per segment an anchor, two handles, the next anchor. Path constraints
// move bones along it; it is never drawn.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <vector>

namespace spine {

struct Slot;

class PathAttachment : public Attachment {
public:
    explicit PathAttachment(const std::string& name) : Attachment(AttachmentType::Path, name), serial(nextSerial()) {}

    // As a bounding box's (see BoundingBoxAttachment).
    // How the editor draws it.
    Color color;
    std::vector<int> bones;
    std::vector<float> vertices;
    int worldVerticesLength = 0;
    // The length of each segment in the setup pose.
    std::vector<float> lengths;
    // The last anchor joins the first.
    bool closed = false;
    // Positions along the path are spread evenly by length.
    bool constantSpeed = true;
    // See Attachment::nextSerial.
    const unsigned serial;

    // Deformed by the slot's deform when it holds one value for each of the
    // path's (see DeformTimeline).
    void computeWorldVertices(const Slot& slot, float* worldVertices) const;
};

} // namespace spine
