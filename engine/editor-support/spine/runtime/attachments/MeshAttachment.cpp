#include "editor-support/spine/runtime/attachments/MeshAttachment.h"

#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "editor-support/spine/runtime/data/AtlasRegion.h"

namespace spine {

MeshAttachment::MeshAttachment(const std::string& name, const std::string& attachmentPath)
    : VertexAttachment(AttachmentType::Mesh, name), path(attachmentPath)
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

} // namespace spine
