#pragma once
// Makes the attachments a skeleton reader asks for and is told of each one's
// configuration and disposal, so a renderer can hang its own data on them.

#include "editor-support/spine/runtime/attachments/Attachment.h"

#include <string>

namespace spine {

class Skin;

class AttachmentLoader {
public:
    virtual ~AttachmentLoader() = default;

    // A new attachment, or null with getError() saying why (the reader then
    // refuses the file).
    virtual Attachment* createAttachment(Skin& skin, AttachmentType type, const std::string& name,
                                         const std::string& path) = 0;
    // Called once the reader has filled the attachment in.
    virtual void configureAttachment(Attachment* /*attachment*/) {}
    // Called just before the attachment is deleted.
    virtual void disposeAttachment(Attachment* /*attachment*/) {}

    const std::string& getError() const { return _error; }

protected:
    void setError(const std::string& error) { _error = error; }

private:
    std::string _error;
};

} // namespace spine
