#pragma once
// What meshes, bounding boxes, clipping polygons and paths share: vertices on
// the slot's bone, or weighted over several bones, and the colour the editor
// draws them in.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <cstddef>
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
    // The attachment whose deform keys this one follows: itself, or for a
    // linked mesh that inherits deforms, its parent's.
    const VertexAttachment* deformAttachment = this;
    // Distinct for every vertex attachment made, so deform keys of two never
    // count as one property.
    const unsigned serial;

    // worldVerticesLength floats of skeleton-space positions, deformed by
    // the slot's deform when that holds one value for each of its vertices'
    // (see DeformTimeline): the deform replaces unweighted positions and is
    // added to weighted ones (x, y per bone entry).
    void computeWorldVertices(const Slot& slot, float* worldVertices) const;
    // The values a deform of this attachment holds: x, y per unweighted
    // vertex or per weighted bone entry.
    std::size_t deformLength() const { return bones.empty() ? vertices.size() : vertices.size() / 3 * 2; }

    // The attachment as a vertex attachment (a mesh, box, clipping polygon
    // or path), or null.
    static VertexAttachment* of(Attachment* attachment);
    static const VertexAttachment* of(const Attachment* attachment);

protected:
    VertexAttachment(AttachmentType type, const std::string& name) : Attachment(type, name), serial(nextSerial()) {}
};

} // namespace spine
