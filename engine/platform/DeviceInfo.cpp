/*
 * Makes, checks and keeps the identifier of this installation. A stored text is reused only when
 * it has the shape of a UUID; otherwise a new one is made, stored and flushed at once so that the
 * next run finds it.
 */
#include "platform/DeviceInfo.h"

#include "platform/UserDefault.h"

#include <cctype>
#include <cstdio>
#include <random>

namespace e2d {

bool DeviceInfo::isUuidText(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The dashes part groups of 8, 4, 4, 4 and 12 digits. The version and variant digits are
        // not checked.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string DeviceInfo::makeUuid()
{
    std::random_device source;
    unsigned char bytes[16];
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(source() & 0xff);
    // For example 0xAB becomes 0x4B, so the third group starts with 4.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40); // version 4
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80); // RFC 4122 variant
    // 32 digits, 4 dashes and the terminating zero.
    char text[37];
    std::snprintf(text, sizeof(text), "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
                  bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
                  bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

std::string DeviceInfo::getVendorIdentifier()
{
    UserDefault* preferences = UserDefault::getInstance();
    // Without preferences nothing is kept, so each call gives a different identifier.
    if (!preferences)
        return makeUuid();
    std::string id = preferences->getStringForKey(kVendorIdentifierKey, "");
    if (!isUuidText(id)) {
        id = makeUuid();
        preferences->setStringForKey(kVendorIdentifierKey, id);
        preferences->flush();
    }
    return id;
}

} // namespace e2d
