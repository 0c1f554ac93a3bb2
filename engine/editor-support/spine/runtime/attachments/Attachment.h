#pragma once
// Something a slot can show. The kind numbers are fixed: renderers switch on
// them.

#include <string>

namespace spine {

class AttachmentLoader;

enum class AttachmentType : int {
    Region = 0,
    BoundingBox = 1,
    Mesh = 2,
    LinkedMesh = 3,
    Path = 4,
    Point = 5,
    Clipping = 6,
};

class Attachment {
public:
    virtual ~Attachment() = default;
    Attachment(const Attachment&) = delete;
    Attachment& operator=(const Attachment&) = delete;

    AttachmentType getType() const { return _type; }
    const std::string& getName() const { return _name; }

    // The loader that configured the attachment; it is told when the
    // attachment goes (see dispose).
    AttachmentLoader* attachmentLoader = nullptr;
    // Whatever the loader hangs on the attachment (the renderer's vertices).
    void* rendererObject = nullptr;

    // Tells the loader, then deletes the attachment.
    static void dispose(Attachment* attachment);

    // Distinct for every call: every vertex attachment takes one, so deform
    // keys of two never count as one property.
    static unsigned nextSerial();

protected:
    Attachment(AttachmentType type, const std::string& name) : _type(type), _name(name) {}

private:
    AttachmentType _type;
    std::string _name;
};

} // namespace spine
