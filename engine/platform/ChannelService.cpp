#include "platform/ChannelService.h"

namespace e2d {

namespace {
ChannelService* s_channelService = nullptr;
} // namespace

ChannelService* ChannelService::install(ChannelService* service)
{
    ChannelService* previous = s_channelService;
    s_channelService = service;
    return previous;
}

ChannelService* ChannelService::get()
{
    return s_channelService;
}

int ChannelService::resultCode(const ValueMap& userInfo)
{
    auto it = userInfo.find("code");
    return it == userInfo.end() ? 0 : it->second.asInt();
}

} // namespace e2d
