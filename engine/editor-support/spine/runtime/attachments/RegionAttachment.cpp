/*
 * Turns an atlas region into a textured quad in two stages. The rarely changing part, size, scale,
 * rotation and stripped whitespace, is baked into bone-space corners and texture coordinates. The
 * per-pose part only puts those corners through the bone's matrix. A change to the geometry or
 * region therefore shows only after updateOffset, and for texture coordinates setUVs, has run
 * again.
 */
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"

#include "editor-support/spine/runtime/data/AtlasRegion.h"
#include "editor-support/spine/runtime/pose/Bone.h"

#include <cmath>

namespace spine {

RegionAttachment::RegionAttachment(const std::string& name, const std::string& attachmentPath)
    : Attachment(AttachmentType::Region, name), path(attachmentPath)
{
}

void RegionAttachment::setUVs(const AtlasRegion& r)
{
    if (r.rotate) {
        // Stored a quarter turn counter-clockwise: the image's left edge lies
        // along the bottom of the page area.
        const float corners[8] = {r.u2, r.v2, r.u, r.v2, r.u, r.v, r.u2, r.v};
        for (int i = 0; i < 8; ++i)
            uvs[i] = corners[i];
    } else {
        // Same corner order as the offsets, from bottom-left; v2 is the image's bottom edge.
        const float corners[8] = {r.u, r.v2, r.u, r.v, r.u2, r.v, r.u2, r.v2};
        for (int i = 0; i < 8; ++i)
            uvs[i] = corners[i];
    }
}

void RegionAttachment::updateOffset()
{
    float packedWidth = width, packedHeight = height;
    float originalWidth = width, originalHeight = height;
    float offsetX = 0.0f, offsetY = 0.0f;
    // Without a region that knows its original size, the quad fills the whole width and height.
    if (region && region->originalWidth > 0 && region->originalHeight > 0) {
        packedWidth = static_cast<float>(region->width);
        packedHeight = static_cast<float>(region->height);
        originalWidth = static_cast<float>(region->originalWidth);
        originalHeight = static_cast<float>(region->originalHeight);
        offsetX = region->offsetX;
        offsetY = region->offsetY;
    }
    // The attachment's size stands for the whole original image; the packed
    // part is placed inside it by the region's offset.
    const float regionScaleX = originalWidth > 0.0f ? width / originalWidth * scaleX : 0.0f;
    const float regionScaleY = originalHeight > 0.0f ? height / originalHeight * scaleY : 0.0f;
    // With width 100, original width 50, packed width 40, offsetX 5 and scaleX 1, the region scale
    // is 2, so left is -50 + 10 = -40 and right is -40 + 80 = 40.
    const float left = -width / 2.0f * scaleX + offsetX * regionScaleX;
    const float bottom = -height / 2.0f * scaleY + offsetY * regionScaleY;
    const float right = left + packedWidth * regionScaleX;
    const float top = bottom + packedHeight * regionScaleY;

    const float radians = rotation * 3.14159265358979323846f / 180.0f;
    const float cosine = std::cos(radians);
    const float sine = std::sin(radians);
    const float corners[8] = {left, bottom, left, top, right, top, right, bottom};
    // Rotate about the attachment's own centre first, then move by x and y; the other order would
    // swing the position round the bone.
    for (int i = 0; i < 8; i += 2) {
        offset[i] = corners[i] * cosine - corners[i + 1] * sine + x;
        offset[i + 1] = corners[i] * sine + corners[i + 1] * cosine + y;
    }
}

void RegionAttachment::computeWorldVertices(const Bone& bone, float* worldVertices) const
{
    for (int i = 0; i < 8; i += 2) {
        const float ox = offset[i], oy = offset[i + 1];
        worldVertices[i] = ox * bone.a + oy * bone.b + bone.worldX;
        worldVertices[i + 1] = ox * bone.c + oy * bone.d + bone.worldY;
    }
}

} // namespace spine
