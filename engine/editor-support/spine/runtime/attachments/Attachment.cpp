/*
 * Deletes attachments once their loader has been told, and hands out serial numbers from one
 * shared counter.
 */
#include "editor-support/spine/runtime/attachments/Attachment.h"

#include "editor-support/spine/runtime/data/AttachmentLoader.h"

#include <atomic>

namespace spine {

void Attachment::dispose(Attachment* attachment)
{
    if (!attachment)
        return;
    if (attachment->attachmentLoader)
        attachment->attachmentLoader->disposeAttachment(attachment);
    delete attachment;
}

unsigned Attachment::nextSerial()
{
    static std::atomic<unsigned> counter{0};
    // Serials start at 1; the atomic increment keeps concurrent calls distinct until the counter
    // wraps.
    return ++counter;
}

} // namespace spine
