#pragma once
// The standard loader: region and mesh attachments take their region from an
// atlas by path; bounding boxes need none. Other kinds are refused.

#include "editor-support/spine/runtime/data/AttachmentLoader.h"

namespace spine {

class Atlas;

class AtlasAttachmentLoader : public AttachmentLoader {
public:
    explicit AtlasAttachmentLoader(Atlas* atlas) : _atlas(atlas) {}

    Attachment* createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                 const std::string& path) override;

    Atlas* getAtlas() const { return _atlas; }

private:
    Atlas* _atlas;
};

} // namespace spine
