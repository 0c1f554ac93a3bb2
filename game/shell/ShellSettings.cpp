/*
 * Hands out texts fixed at build time: the build may define each macro, and the #ifndef blocks
 * supply a default for those it leaves out.
 */
#include "shell/ShellSettings.h"

#ifndef E2D_CHANNEL_PRODUCT_KEY
#define E2D_CHANNEL_PRODUCT_KEY ""
#endif
#ifndef E2D_CHANNEL_PRODUCT_CODE
#define E2D_CHANNEL_PRODUCT_CODE ""
#endif
#ifndef E2D_CRASH_REPORTER_APP_ID
#define E2D_CRASH_REPORTER_APP_ID ""
#endif
#ifndef E2D_GAME_VERSION_NAME
#define E2D_GAME_VERSION_NAME "1.0.0"
#endif
#ifndef E2D_GAME_VERSION_CODE
// Kept as text here; LuaObjectCBridge::platformInfoJson turns it into a number, so "1" is sent as
// 1.
#define E2D_GAME_VERSION_CODE "1"
#endif

namespace e2d {

std::string ShellSettings::channelProductKey()
{
    return E2D_CHANNEL_PRODUCT_KEY;
}

std::string ShellSettings::channelProductCode()
{
    return E2D_CHANNEL_PRODUCT_CODE;
}

std::string ShellSettings::crashReporterAppId()
{
    return E2D_CRASH_REPORTER_APP_ID;
}

std::string ShellSettings::versionName()
{
    return E2D_GAME_VERSION_NAME;
}

std::string ShellSettings::versionCode()
{
    return E2D_GAME_VERSION_CODE;
}

} // namespace e2d
