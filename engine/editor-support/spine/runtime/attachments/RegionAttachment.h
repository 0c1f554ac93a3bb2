#pragma once
// One atlas region drawn as a quad on a bone. Corners are kept in the order
// bottom-left, top-left, top-right, bottom-right, both for the vertex
// positions and for the texture coordinates.

#include "editor-support/spine/runtime/attachments/Attachment.h"
#include "editor-support/spine/runtime/data/Color.h"

namespace spine {

struct AtlasRegion;
struct Bone;

class RegionAttachment : public Attachment {
public:
    RegionAttachment(const std::string& name, const std::string& attachmentPath);

    std::string path;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    Color color;
    AtlasRegion* region = nullptr;

    // Corner positions in bone space, as x/y pairs.
    float offset[8] = {};
    // Texture coordinates of the corners, as u/v pairs.
    float uvs[8] = {};

    // Texture coordinates from the region (rotated regions included).
    void setUVs(const AtlasRegion& atlasRegion);
    // Corner positions from the geometry above and the region's whitespace.
    void updateOffset();
    // The four corners in skeleton space through the bone's world transform:
    // eight floats.
    void computeWorldVertices(const Bone& bone, float* worldVertices) const;
};

} // namespace spine
