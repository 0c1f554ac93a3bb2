/*
 * Places an attachment's vertices in skeleton space for the slot showing it, with the slot's
 * deform applied. Without a bone list the vertices follow the slot's bone; otherwise each is a
 * weighted sum over several bones.
 */
#include "editor-support/spine/runtime/attachments/VertexAttachment.h"

#include "editor-support/spine/runtime/pose/Bone.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"
#include "editor-support/spine/runtime/pose/Slot.h"

namespace spine {

VertexAttachment* VertexAttachment::of(Attachment* attachment)
{
    // The cast to const picks the other overload; without it this would call itself forever.
    return const_cast<VertexAttachment*>(of(static_cast<const Attachment*>(attachment)));
}

const VertexAttachment* VertexAttachment::of(const Attachment* attachment)
{
    if (!attachment)
        return nullptr;
    // The type tag stands in for a runtime type check, so a type may be listed here only if its
    // class derives from VertexAttachment.
    switch (attachment->getType()) {
    case AttachmentType::Mesh:
    case AttachmentType::BoundingBox:
    case AttachmentType::Clipping:
    case AttachmentType::Path:
        return static_cast<const VertexAttachment*>(attachment);
    default:
        return nullptr;
    }
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* worldVertices) const
{
    // A deform of any other length is ignored, which keeps the reads below within its bounds.
    const std::vector<float>* deform = slot.deform.size() == deformLength() ? &slot.deform : nullptr;
    if (bones.empty()) {
        const Bone& bone = slot.bone;
        // Here the deform replaces the vertices, whereas in the weighted case it is added to them.
        const std::vector<float>& source = deform ? *deform : vertices;
        for (int i = 0; i < worldVerticesLength; i += 2) {
            const float vx = source[static_cast<std::size_t>(i)], vy = source[static_cast<std::size_t>(i) + 1];
            worldVertices[i] = vx * bone.a + vy * bone.b + bone.worldX;
            worldVertices[i + 1] = vx * bone.c + vy * bone.d + bone.worldY;
        }
        return;
    }
    // The reader checked every count and index against the skeleton data.
    const std::vector<Bone*>& skeletonBones = slot.bone.skeleton.getBones();
    // Bones {2, 0, 3, 1, 0} mean one vertex on bones 0 and 3, then one on bone 0. Each influence
    // takes x, y and weight from the vertices and two floats from the deform, so the three cursors
    // advance at different rates.
    std::size_t boneCursor = 0, vertexCursor = 0, deformCursor = 0;
    for (int w = 0; w < worldVerticesLength; w += 2) {
        float wx = 0.0f, wy = 0.0f;
        const int count = bones[boneCursor++];
        for (int n = 0; n < count; ++n, vertexCursor += 3, deformCursor += 2) {
            const Bone& bone = *skeletonBones[static_cast<std::size_t>(bones[boneCursor++])];
            float vx = vertices[vertexCursor], vy = vertices[vertexCursor + 1];
            if (deform) {
                vx += (*deform)[deformCursor];
                vy += (*deform)[deformCursor + 1];
            }
            const float weight = vertices[vertexCursor + 2];
            wx += (vx * bone.a + vy * bone.b + bone.worldX) * weight;
            wy += (vx * bone.c + vy * bone.d + bone.worldY) * weight;
        }
        worldVertices[w] = wx;
        worldVertices[w + 1] = wy;
    }
}

} // namespace spine
