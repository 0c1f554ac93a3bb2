/*
 * Wraps an atlas loader and gives region and mesh attachments the vertex data that drawing needs.
 * Creation is delegated to the inner loader. configureAttachment then copies the texture
 * coordinates, so it must run after the attachment's UVs and, for a mesh, its triangles and vertex
 * length are set. disposeAttachment undoes it for the same two types.
 */
#include "editor-support/spine/E2dAttachmentLoader.h"

#include "editor-support/spine/AttachmentVertices.h"
#include "editor-support/spine/runtime/attachments/MeshAttachment.h"
#include "editor-support/spine/runtime/attachments/RegionAttachment.h"
#include "editor-support/spine/runtime/data/AtlasPage.h"
#include "editor-support/spine/runtime/data/AtlasRegion.h"

namespace spine {

namespace {

// Null when there is no region or no page. The cast is unchecked: a page's rendererObject must
// hold a Texture2D.
e2d::Texture2D* pageTexture(const AtlasRegion* region)
{
    return region && region->page ? static_cast<e2d::Texture2D*>(region->page->rendererObject) : nullptr;
}

} // namespace

unsigned short* E2dAttachmentLoader::quadTriangles()
{
    // Shared by every region attachment; never written.
    static unsigned short indices[6] = {0, 1, 2, 2, 3, 0};
    return indices;
}

E2dAttachmentLoader::E2dAttachmentLoader(Atlas* atlas)
    : _atlasAttachmentLoader(std::make_unique<AtlasAttachmentLoader>(atlas))
{
}

E2dAttachmentLoader::~E2dAttachmentLoader() = default;

Attachment* E2dAttachmentLoader::createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                                  const std::string& path)
{
    Attachment* attachment = _atlasAttachmentLoader->createAttachment(skin, type, name, path);
    // The failure was recorded in the inner loader, so its message is copied onto this one.
    if (!attachment)
        setError(_atlasAttachmentLoader->getError());
    return attachment;
}

void E2dAttachmentLoader::configureAttachment(Attachment* attachment)
{
    attachment->attachmentLoader = this;
    switch (attachment->getType()) {
    case AttachmentType::Region: {
        auto* region = static_cast<RegionAttachment*>(attachment);
        auto* vertices = new AttachmentVertices(pageTexture(region->region), 4, quadTriangles(), 6);
        e2d::V3F_C4B_T2F* verts = vertices->getTriangles().verts;
        for (int i = 0; i < 4; ++i) {
            // uvs holds u, v pairs: corner 2 reads elements 4 and 5.
            verts[i].texCoords.u = region->uvs[i * 2];
            verts[i].texCoords.v = region->uvs[i * 2 + 1];
        }
        region->rendererObject = vertices;
        break;
    }
    case AttachmentType::Mesh: {
        auto* mesh = static_cast<MeshAttachment*>(attachment);
        // The length counts floats, two per vertex: 8 floats make 4 vertices.
        const int vertexCount = mesh->worldVerticesLength / 2;
        // The indices point into the mesh's own vector, which must not reallocate while these
        // vertices are in use.
        auto* vertices = new AttachmentVertices(pageTexture(mesh->region), vertexCount, mesh->triangles.data(),
                                                static_cast<int>(mesh->triangles.size()));
        e2d::V3F_C4B_T2F* verts = vertices->getTriangles().verts;
        for (int i = 0; i < vertexCount; ++i) {
            verts[i].texCoords.u = mesh->uvs[static_cast<std::size_t>(i * 2)];
            verts[i].texCoords.v = mesh->uvs[static_cast<std::size_t>(i * 2 + 1)];
        }
        mesh->rendererObject = vertices;
        break;
    }
    default:
        break;
    }
}

void E2dAttachmentLoader::disposeAttachment(Attachment* attachment)
{
    const AttachmentType type = attachment->getType();
    // Only these two types receive an AttachmentVertices in configureAttachment, so the cast fits
    // them. Clearing the pointer afterwards makes a repeated call delete null, which does nothing.
    if (type == AttachmentType::Region || type == AttachmentType::Mesh) {
        delete static_cast<AttachmentVertices*>(attachment->rendererObject);
        attachment->rendererObject = nullptr;
    }
}

} // namespace spine
