#pragma once
// What meshes, bounding boxes, clipping polygons and paths share: vertices on
// the slot's bone, or weighted over several bones, and the colour the editor
// draws them in.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <vector>

namespace spine {

struct Slot;

class VertexAttachment : public Attachment {
public:
    // How the editor draws it.
    Color color;
    // Empty for unweighted vertices. Otherwise, per vertex: the bone count n,
    // then n skeleton bone indices.
    std::vector<int> bones;
    // Unweighted: x, y per vertex in the slot bone's space. Weighted: x, y,
    // weight per bone entry.
    std::vector<float> vertices;
    // Floats of computeWorldVertices' output: twice the vertex count.
    int worldVerticesLength = 0;

    // worldVerticesLength floats of skeleton-space positions. A mesh or a
    // path is deformed by the slot's deform when that holds one value for
    // each of its vertices' (see DeformTimeline): the deform replaces
    // unweighted positions and is added to weighted ones (x, y per bone
    // entry). Boxes and clipping polygons are never deformed.
    void computeWorldVertices(const Slot& slot, float* worldVertices) const;

protected:
    VertexAttachment(AttachmentType type, const std::string& name) : Attachment(type, name) {}
};

} // namespace spine
