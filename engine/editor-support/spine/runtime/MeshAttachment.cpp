/*
 * Maps a mesh onto its place in the atlas page and moves its vertices into world space. updateUVs
 * depends on the region and must run again when that changes; computeWorldVertices depends on the
 * bones, whose world transforms must be up to date. A mesh with no bones list follows its slot's
 * bone, and any other blends several bones per vertex.
 */
#include "editor-support/spine/runtime/MeshAttachment.h"

#include "editor-support/spine/runtime/AtlasRegion.h"
#include "editor-support/spine/runtime/Bone.h"
#include "editor-support/spine/runtime/Skeleton.h"
#include "editor-support/spine/runtime/Slot.h"

namespace spine {

MeshAttachment::MeshAttachment(const std::string& name, const std::string& attachmentPath)
    : Attachment(AttachmentType::Mesh, name), path(attachmentPath)
{
}

void MeshAttachment::updateUVs()
{
    uvs.resize(regionUVs.size());
    // Without a region the area is the unit square, so uvs come out equal to regionUVs.
    const float u = region ? region->u : 0.0f;
    const float v = region ? region->v : 0.0f;
    const float width = region ? region->u2 - region->u : 1.0f;
    const float height = region ? region->v2 - region->v : 1.0f;
    const bool rotate = region && region->rotate;
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (rotate) {
            // A quarter turn counter-clockwise: the image's top edge runs
            // down the page area's left side.
            uvs[i] = u + regionUVs[i + 1] * width;
            // The image's top left corner (0, 0) lands on (u, v + height) and its top right corner
            // (1, 0) on (u, v).
            uvs[i + 1] = v + (1.0f - regionUVs[i]) * height;
        } else {
            uvs[i] = u + regionUVs[i] * width;
            uvs[i + 1] = v + regionUVs[i + 1] * height;
        }
    }
}

void MeshAttachment::computeWorldVertices(const Slot& slot, float* worldVertices) const
{
    if (bones.empty()) {
        const Bone& bone = slot.bone;
        for (int i = 0; i < worldVerticesLength; i += 2) {
            const float vx = vertices[i], vy = vertices[i + 1];
            worldVertices[i] = vx * bone.a + vy * bone.b + bone.worldX;
            worldVertices[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // The reader checked every count and index against the skeleton data.
    const std::vector<Bone*>& skeletonBones = slot.bone.skeleton.getBones();
    // The cursors move separately: bones holds a count and then that many bone indices per vertex,
    // while vertices holds x, y and weight per index. A run of 2, 0, 3 in bones means bones 0 and
    // 3, with six floats in vertices.
    std::size_t boneCursor = 0, vertexCursor = 0;
    for (int w = 0; w < worldVerticesLength; w += 2) {
        float wx = 0.0f, wy = 0.0f;
        const int count = bones[boneCursor++];
        for (int n = 0; n < count; ++n, vertexCursor += 3) {
            const Bone& bone = *skeletonBones[static_cast<std::size_t>(bones[boneCursor++])];
            const float vx = vertices[vertexCursor], vy = vertices[vertexCursor + 1];
            const float weight = vertices[vertexCursor + 2];
            // Each x, y is in the space of its own bone. The weights are not normalised here, so
            // they need to add up to 1 for each vertex.
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        worldVertices[w] = wx;
        worldVertices[w + 1] = wy;
    }
}

} // namespace spine
