#pragma once
// A polygon on a bone (or weighted over several) for hit tests; never drawn.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <vector>

namespace spine {

struct Slot;

class BoundingBoxAttachment : public Attachment {
public:
    explicit BoundingBoxAttachment(const std::string& name) : Attachment(AttachmentType::BoundingBox, name) {}

    // As a mesh's: empty for an unweighted polygon, else per vertex the bone
    // count and the bone indices.
    // How the editor draws it.
    Color color;
    std::vector<int> bones;
    // Unweighted: x, y per vertex in the slot bone's space. Weighted: x, y,
    // weight per bone entry.
    std::vector<float> vertices;
    // Twice the vertex count.
    int worldVerticesLength = 0;

    void computeWorldVertices(const Slot& slot, float* worldVertices) const;
};

} // namespace spine
