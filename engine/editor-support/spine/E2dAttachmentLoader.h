#pragma once
// The attachment loader the skeleton renderer reads skeleton data with. The
// runtime's atlas loader makes each attachment; this one then hangs an
// AttachmentVertices (texture, vertices with texture coordinates, indices) on
// every region and mesh attachment and deletes it when the attachment goes.

#include "editor-support/spine/runtime/data/AtlasAttachmentLoader.h"

#include <memory>

namespace spine {

class E2dAttachmentLoader : public AttachmentLoader {
public:
    explicit E2dAttachmentLoader(Atlas* atlas);
    ~E2dAttachmentLoader() override;

    Attachment* createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                 const std::string& path) override;
    void configureAttachment(Attachment* attachment) override;
    void disposeAttachment(Attachment* attachment) override;

    AtlasAttachmentLoader* getAtlasAttachmentLoader() const { return _atlasAttachmentLoader.get(); }

    // Two triangles over the four corners of a region: 0, 1, 2, 2, 3, 0.
    static unsigned short* quadTriangles();

private:
    std::unique_ptr<AtlasAttachmentLoader> _atlasAttachmentLoader;
};

} // namespace spine
