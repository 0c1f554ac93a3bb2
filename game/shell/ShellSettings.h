#pragma once
// The game shell's build settings (game/shell/CMakeLists.txt): the channel
// service registration, the crash reporter's application id and the
// version the game reports. Keys come from here and are never logged.

#include <string>

namespace e2d {

class ShellSettings {
public:
    static std::string channelProductKey();
    static std::string channelProductCode();
    static std::string crashReporterAppId();
    // The version text ("1.0.0") and build number the game reports.
    static std::string versionName();
    static std::string versionCode();
};

} // namespace e2d
