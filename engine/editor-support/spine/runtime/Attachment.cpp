/*
 * Lets an attachment's loader, if it has one, release what it holds before the attachment is
 * deleted; null is ignored.
 */
#include "editor-support/spine/runtime/Attachment.h"

#include "editor-support/spine/runtime/AttachmentLoader.h"

namespace spine {

void Attachment::dispose(Attachment* attachment)
{
    if (!attachment)
        return;
    if (attachment->attachmentLoader)
        attachment->attachmentLoader->disposeAttachment(attachment);
    delete attachment;
}

} // namespace spine
