#pragma once
// An atlas region drawn as a triangle mesh. Unweighted vertices are x/y pairs
// in the slot bone's space; weighted ones name, for each vertex, the bones
// that pull it and their weights.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

#include <vector>

namespace spine {

struct AtlasRegion;
struct Slot;

class MeshAttachment : public Attachment {
public:
    MeshAttachment(const std::string& name, const std::string& attachmentPath);

    std::string path;
    Color color;
    AtlasRegion* region = nullptr;

    // Empty for an unweighted mesh. Otherwise, per vertex: the bone count n,
    // then n skeleton bone indices.
    std::vector<int> bones;
    // Unweighted: x, y per vertex. Weighted: x, y, weight per bone entry.
    std::vector<float> vertices;
    // Floats of computeWorldVertices' output: twice the vertex count.
    int worldVerticesLength = 0;
    // u, v per vertex in 0..1 of the region, as the file gives them, and in
    // page coordinates after updateUVs.
    std::vector<float> regionUVs;
    std::vector<float> uvs;
    std::vector<unsigned short> triangles;
    int hullLength = 0;
    // The editor's: pairs of vertex indices (times two) it draws as edges,
    // and the size of the image the mesh was made on.
    std::vector<unsigned short> edges;
    float width = 0.0f;
    float height = 0.0f;
    // The mesh whose deform keys this one follows: itself, or for a linked
    // mesh that inherits deforms, its parent's source.
    const MeshAttachment* deformAttachment = this;
    // Distinct for every mesh made, so deform keys of two meshes never count
    // as one property.
    const unsigned serial;

    void updateUVs();

    // worldVerticesLength floats of skeleton-space positions, deformed by
    // the slot's deform when it has one.
    void computeWorldVertices(const Slot& slot, float* worldVertices) const;
};

// Skeleton-space positions of vertices given in a mesh's or box's form
// (unweighted on the slot's bone, or weighted over the listed bones). A
// deform, when not empty, replaces unweighted positions and is added to
// weighted ones (x, y per bone entry).
void computeVertices(const Slot& slot, const std::vector<int>& bones, const std::vector<float>& vertices,
                     int worldVerticesLength, float* worldVertices, const std::vector<float>* deform = nullptr);

} // namespace spine
