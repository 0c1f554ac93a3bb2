/*
 * Turns a requested attachment kind into a new object. Regions and meshes are bound to an atlas
 * region and fail when it is missing; bounding boxes, points, clipping polygons and paths get only
 * their name here. The new attachment is handed over as a raw pointer, and a null result comes
 * with an error text.
 */
#include "editor-support/spine/runtime/data/AtlasAttachmentLoader.h"

#include "editor-support/spine/runtime/attachments/BoundingBoxAttachment.h"
#include "editor-support/spine/runtime/attachments/ClippingAttachment.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/PathAttachment.h"
#include "editor-support/spine/runtime/attachments/PointAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/data/Atlas.h"

namespace spine {

Attachment* AtlasAttachmentLoader::createAttachment(Skin& /*skin*/, AttachmentType type, const std::string& name,
                                                    const std::string& path)
{
    switch (type) {
    case AttachmentType::Region:
    case AttachmentType::Mesh: {
        // The lookup goes by path, not by name, so attachments with different names can share an
        // image. Without an atlas the region counts as missing.
        AtlasRegion* region = _atlas ? _atlas->findRegion(path) : nullptr;
        if (!region) {
            setError("region '" + path + "' of attachment '" + name + "' is not in the atlas");
            return nullptr;
        }
        if (type == AttachmentType::Region) {
            auto* attachment = new RegionAttachment(name, path);
            // The region still belongs to the atlas, which must therefore outlive any use of it
            // through the attachment.
            attachment->region = region;
            attachment->setUVs(*region);
            return attachment;
        }
        auto* attachment = new MeshAttachment(name, path);
        attachment->region = region;
        return attachment;
    }
    case AttachmentType::BoundingBox:
        return new BoundingBoxAttachment(name);
    case AttachmentType::Point:
        return new PointAttachment(name);
    case AttachmentType::Clipping:
        return new ClippingAttachment(name);
    case AttachmentType::Path:
        return new PathAttachment(name);
    default:
        setError("attachment '" + name + "' is of a kind this runtime does not load");
        return nullptr;
    }
}

} // namespace spine
