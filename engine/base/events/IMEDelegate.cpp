/*
 * Ties a delegate's registration to its lifetime and forwards attach and detach requests to the
 * shared dispatcher.
 */
#include "base/events/IMEDelegate.h"

#include "base/events/IMEDispatcher.h"

namespace e2d {

IMEDelegate::IMEDelegate()
{
    IMEDispatcher::sharedDispatcher()->addDelegate(this);
}

IMEDelegate::~IMEDelegate()
{
    // Removal calls no virtual method, which matters because the derived part is already destroyed
    // here.
    IMEDispatcher::sharedDispatcher()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->attachDelegateWithIME(this);
}

bool IMEDelegate::detachWithIME()
{
    return IMEDispatcher::sharedDispatcher()->detachDelegateWithIME(this);
}

const std::string& IMEDelegate::getContentText()
{
    static const std::string kEmpty;
    return kEmpty;
}

} // namespace e2d
