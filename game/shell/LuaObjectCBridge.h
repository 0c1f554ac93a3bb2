#pragma once
// The platform side of the scripts' access to the device and the channel
// service. Scripts call its methods by name through
// LuaObjcBridge.callStaticMethod("LuaObjectCBridge", method, arguments);
// in the other direction it owns the one script function registered as the
// platform listener and sends it text events ("name|payload"): "onInit|"
// with the platform-info record (pretty JSON, nine keys) when the listener
// is set, "onBattery|level|state" on battery changes and every 10 seconds,
// "onStatusBarOrientation|0" (landscape right) or "|1" (landscape left) on
// orientation changes, and the channel service's "onLogin|" and
// "onLogout|" (sent by PlatformSDK).
//
// Script methods: setPlatfromListener: {listener = function},
// unregisterScriptHandler, callPlatformFunc: {func = "login" | "logout" |
// "pay" | "commitUserInfo" | "commitGiftCode" | "copyClipboard", ...},
// getBatteryQuantity (percent, -100 unknown), getNetworkType (0 none,
// 3 mobile data, 5 Wi-Fi or wired), deviceVersion (machine identifier with
// "," as " ").
//
// The battery and orientation observers and the 10-second timer start with
// the first listener and are not added again. Events are UTF-8. Main
// thread only.

#include "base/Value.h"

#include <string>

namespace e2d {

class LuaObjectCBridge {
public:
    static constexpr const char* kClassName = "LuaObjectCBridge";
    static constexpr float kBatteryInterval = 10.0f;
    static constexpr const char* kBatteryTimerKey = "LuaObjectCBridge.battery";

    static LuaObjectCBridge* getInstance();
    // Stops the timer and observers and releases the listener function.
    static void destroyInstance();

    // Adds the script-callable methods to the platform class registry.
    static void registerPlatformClass();

    // The script-callable methods.
    static void setPlatfromListener(const ValueMap& arguments);
    static void unregisterScriptHandler();
    static void callPlatformFunc(const ValueMap& arguments);
    static int getBatteryQuantity();
    static int getNetworkType();
    static std::string deviceVersion();

    // Sends the event text to the listener; nothing without one.
    static void callbackScriptHandler(const std::string& event);

    // The listener's function id (0: none); setting one releases the old one.
    void setScriptHandler(int functionId);
    int getScriptHandler() const { return _scriptHandler; }

    void registerStatusChange();
    void onBatteryChange();
    void statusBarOrientationChange();

    // The platform-info record, as the JSON text sent with "onInit|".
    static std::string platformInfoJson();

private:
    LuaObjectCBridge() = default;
    ~LuaObjectCBridge();

    int _scriptHandler = 0;
    bool _statusRegistered = false;
    int _batteryObserver = 0;
    int _orientationObserver = 0;
};

} // namespace e2d
