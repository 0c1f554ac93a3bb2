/*
 * Picks the result out of a notification, where a missing code reads as 0, which is success.
 */
#include "platform/ChannelService.h"

namespace e2d {

int ChannelService::resultCode(const ValueMap& userInfo)
{
    auto it = userInfo.find("code");
    return it == userInfo.end() ? 0 : it->second.asInt();
}

} // namespace e2d
