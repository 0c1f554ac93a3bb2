#pragma once
// One fuzz input through the local channel service's settings reader: it
// may refuse, but a refusal names a line and changes nothing, and accepted
// text values stay printable and bounded. Shared by the libFuzzer target
// and the corpus replay test.

#include "platform/linux/LocalChannelService.h"

#include <cstddef>
#include <cstdint>
#include <string>

inline std::string runChannelSettingsInput(const uint8_t* data, size_t size)
{
    e2d::LocalChannelService service;
    const e2d::LocalChannelService::Settings before = service.getSettings();
    std::string error;
    const bool ok = service.loadSettingsText(std::string(reinterpret_cast<const char*>(data), size), &error);
    const e2d::LocalChannelService::Settings& after = service.getSettings();
    if (!ok) {
        if (error.rfind("line ", 0) != 0)
            return "refusal without a line number: " + error;
        if (after.userId != before.userId || after.userToken != before.userToken ||
            after.channelType != before.channelType || after.payAnswer != before.payAnswer)
            return "a refused text changed the settings";
        return "";
    }
    for (const std::string* text : {&after.userId, &after.userToken}) {
        if (text->size() > 256)
            return "text value longer than 256 bytes";
        for (unsigned char c : *text) {
            if (c < 0x20 || c == 0x7f)
                return "control character in a text value";
        }
    }
    return "";
}
