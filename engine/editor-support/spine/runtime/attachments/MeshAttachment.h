#pragma once
// An atlas region drawn as a triangle mesh. Unweighted vertices are x/y pairs
// in the slot bone's space; weighted ones name, for each vertex, the bones
// that pull it and their weights.

#include "editor-support/spine/runtime/attachments/VertexAttachment.h"

#include <vector>

namespace spine {

struct AtlasRegion;

class MeshAttachment : public VertexAttachment {
public:
    MeshAttachment(const std::string& name, const std::string& attachmentPath);

    std::string path;
    AtlasRegion* region = nullptr;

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
    void updateUVs();
};

} // namespace spine
