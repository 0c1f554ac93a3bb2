#include "editor-support/spine/runtime/attachments/MeshAttachment.h"

#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "editor-support/spine/runtime/data/AtlasRegion.h"
#include "editor-support/spine/runtime/pose/Bone.h"
#include "editor-support/spine/runtime/pose/Skeleton.h"
#include "editor-support/spine/runtime/pose/Slot.h"

namespace spine {

MeshAttachment::MeshAttachment(const std::string& name, const std::string& attachmentPath)
    : VertexAttachment(AttachmentType::Mesh, name), path(attachmentPath), serial(nextSerial())
{
}

void MeshAttachment::updateUVs()
{
    uvs.resize(regionUVs.size());
    float u = 0.0f, v = 0.0f, width = 1.0f, height = 1.0f;
    const bool rotate = region && region->rotate;
    if (region) {
        u = region->u;
        v = region->v;
        width = region->u2 - region->u;
        height = region->v2 - region->v;
        // The page size the region's coordinates were computed with.
        const AtlasPage* page = region->page;
        const float pageWidth =
            page ? static_cast<float>(page->declaredWidth > 0 ? page->declaredWidth : page->width) : 0.0f;
        const float pageHeight =
            page ? static_cast<float>(page->declaredHeight > 0 ? page->declaredHeight : page->height) : 0.0f;
        if (pageWidth > 0.0f && pageHeight > 0.0f && region->originalWidth > 0 && region->originalHeight > 0) {
            // Mesh coordinates span the original image, whitespace included:
            // widen the packed area by the stripped margins. The offsets are
            // measured from the image's bottom-left corner.
            const float originalWidth = static_cast<float>(region->originalWidth);
            const float originalHeight = static_cast<float>(region->originalHeight);
            const float topMargin = originalHeight - region->offsetY - static_cast<float>(region->height);
            if (rotate) {
                // The image's top lies along the page area's left side and
                // its left along the bottom.
                const float rightMargin = originalWidth - region->offsetX - static_cast<float>(region->width);
                u -= topMargin / pageWidth;
                v -= rightMargin / pageHeight;
                width = originalHeight / pageWidth;
                height = originalWidth / pageHeight;
            } else {
                u -= region->offsetX / pageWidth;
                v -= topMargin / pageHeight;
                width = originalWidth / pageWidth;
                height = originalHeight / pageHeight;
            }
        }
    }
    for (std::size_t i = 0; i + 1 < regionUVs.size(); i += 2) {
        if (rotate) {
            // A quarter turn counter-clockwise: the image's top edge runs
            // down the page area's left side.
            uvs[i] = u + regionUVs[i + 1] * width;
            uvs[i + 1] = v + (1.0f - regionUVs[i]) * height;
        } else {
            uvs[i] = u + regionUVs[i] * width;
            uvs[i + 1] = v + regionUVs[i + 1] * height;
        }
    }
}

void VertexAttachment::computeWorldVertices(const Slot& slot, float* worldVertices) const
{
    const bool deformable = getType() == AttachmentType::Mesh || getType() == AttachmentType::Path;
    const std::vector<float>* deform =
        deformable && slot.deform.size() == (bones.empty() ? vertices.size() : vertices.size() / 3 * 2) ? &slot.deform
                                                                                                        : nullptr;
    if (bones.empty()) {
        const Bone& bone = slot.bone;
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
