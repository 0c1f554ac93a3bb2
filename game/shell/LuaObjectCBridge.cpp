/*
 * Carries script calls to device and channel functions, and text events back to a single script
 * function held by its id. Calls arrive through the entries made by registerPlatformClass and run
 * static methods, which reach the shared instance through getInstance where they need its state.
 * Events from the battery and orientation observers, the timer and PlatformSDK all leave through
 * callbackScriptHandler, which drops them while no function is set. Setting a listener sends the
 * platform record first, then starts the observers, then reports the current orientation.
 */
#include "shell/LuaObjectCBridge.h"

#include "base/DirectorSeam.h"
#include "base/Log.h"
#include "base/Scheduler.h"
#include "platform/Clipboard.h"
#include "platform/DeviceInfo.h"
#include "platform/DeviceStatus.h"
#include "platform/NetworkReachability.h"
#include "platform/PlatformClassRegistry.h"
#include "scripting/lua-bindings/runtime/LuaBridge.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"
#include "shell/PlatformSDK.h"
#include "shell/ShellSettings.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <cstdlib>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

LuaObjectCBridge* s_luaObjectCBridge = nullptr;

// Log lines quote script-supplied text only this far.
constexpr int kMaxLoggedText = 256;

// A missing key and a NONE value both read as empty text, so callers need no check of their own.
std::string bridgeText(const ValueMap& arguments, const char* key)
{
    auto it = arguments.find(key);
    return it == arguments.end() || it->second.getType() == Value::Type::NONE ? std::string() : it->second.asString();
}

// A missing key reads as 0. For "listener" that is also the id for no function, so
// setPlatfromListener without one clears the handler.
int bridgeInt(const ValueMap& arguments, const char* key)
{
    auto it = arguments.find(key);
    return it == arguments.end() ? 0 : it->second.asInt();
}

} // namespace

LuaObjectCBridge* LuaObjectCBridge::getInstance()
{
    if (!s_luaObjectCBridge)
        s_luaObjectCBridge = new LuaObjectCBridge();
    return s_luaObjectCBridge;
}

void LuaObjectCBridge::destroyInstance()
{
    delete s_luaObjectCBridge;
    s_luaObjectCBridge = nullptr;
}

LuaObjectCBridge::~LuaObjectCBridge()
{
    // The observers and the timer hold a pointer to this object, so they must be withdrawn before
    // it goes. The flag belongs to the instance, so a bridge made after destroyInstance registers
    // afresh.
    if (_statusRegistered) {
        if (Scheduler* scheduler = DirectorSeam::scheduler())
            scheduler->unschedule(kBatteryTimerKey, this);
        DeviceStatus::getInstance()->removeObserver(_batteryObserver);
        DeviceStatus::getInstance()->removeObserver(_orientationObserver);
    }
    setScriptHandler(0);
}

void LuaObjectCBridge::registerPlatformClass()
{
    // The names ending in ':' are the ones whose lambda reads the arguments. A null map is
    // replaced by an empty one there, because the methods behind them take a reference.
    PlatformClassRegistry* registry = PlatformClassRegistry::getInstance();
    registry->registerMethod(kClassName, "setPlatfromListener:", "", [](const ValueMap* arguments) {
        setPlatfromListener(arguments ? *arguments : ValueMap());
        return Value();
    });
    registry->registerMethod(kClassName, "unregisterScriptHandler", "", [](const ValueMap*) {
        unregisterScriptHandler();
        return Value();
    });
    registry->registerMethod(kClassName, "callPlatformFunc:", "", [](const ValueMap* arguments) {
        callPlatformFunc(arguments ? *arguments : ValueMap());
        return Value();
    });
    registry->registerMethod(kClassName, "getBatteryQuantity", "i",
                             [](const ValueMap*) { return Value(getBatteryQuantity()); });
    registry->registerMethod(kClassName, "getNetworkType", "i",
                             [](const ValueMap*) { return Value(getNetworkType()); });
    registry->registerMethod(kClassName, "deviceVersion", "@", [](const ValueMap*) { return Value(deviceVersion()); });
}

void LuaObjectCBridge::setScriptHandler(int functionId)
{
    // Id 0 means no function, so there is nothing to release. Passing 0 as the new id gives up the
    // old function and leaves the bridge without a listener.
    if (_scriptHandler != 0)
        LuaBridge::releaseLuaFunctionById(_scriptHandler);
    _scriptHandler = functionId;
}

void LuaObjectCBridge::callbackScriptHandler(const std::string& event)
{
    const int handler = getInstance()->getScriptHandler();
    lua_State* L = LuaBridge::getState();
    LuaStack* stack = LuaBridge::getStack();
    // The ids belong to the engine's state; any other state has none of them.
    if (handler == 0 || !L || !stack || stack->getLuaState() != L)
        return;
    const int top = lua_gettop(L);
    if (LuaBridge::pushLuaFunctionById(handler) != 0) {
        // The length is passed along, so an event that contains a zero byte still reaches the
        // script whole.
        lua_pushlstring(L, event.data(), event.size());
        stack->executeFunction(1);
    }
    // The bridge's id table stays below the function; drop it too.
    lua_settop(L, top);
}

void LuaObjectCBridge::setPlatfromListener(const ValueMap& arguments)
{
    LuaObjectCBridge* bridge = getInstance();
    const int listener = bridgeInt(arguments, "listener");
    // The id must be stored before the first event, because callbackScriptHandler reads it from
    // the instance; otherwise "onInit|" would go to the previous listener.
    bridge->setScriptHandler(listener);
    log("LuaObjectCBridge: platform listener %d set", listener);
    callbackScriptHandler("onInit|" + platformInfoJson());
    bridge->registerStatusChange();
    // Sent directly so that a new listener learns the present orientation. This also happens for a
    // later listener, when registerStatusChange returns at once.
    bridge->statusBarOrientationChange();
}

void LuaObjectCBridge::unregisterScriptHandler()
{
    getInstance()->setScriptHandler(0);
}

void LuaObjectCBridge::registerStatusChange()
{
    // Once per process: repeating it would deliver every event twice.
    if (_statusRegistered)
        return;
    _statusRegistered = true;
    DeviceStatus* status = DeviceStatus::getInstance();
    status->setBatteryMonitoringEnabled(true);
    _batteryObserver = status->addBatteryObserver([this] { onBatteryChange(); });
    if (Scheduler* scheduler = DirectorSeam::scheduler()) {
        // The destructor cancels the timer by this same key and target, so the two places must
        // stay in step.
        scheduler->schedule([this](float) { onBatteryChange(); }, this, kBatteryInterval, false, kBatteryTimerKey);
    } else {
        log("LuaObjectCBridge: no scheduler; battery events come only from battery notifications");
    }
    _orientationObserver = status->addOrientationObserver([this] { statusBarOrientationChange(); });
}

void LuaObjectCBridge::onBatteryChange()
{
    DeviceStatus* status = DeviceStatus::getInstance();
    // The cast drops the fraction: a level of 0.5 gives 50, and -1 gives -100, the value for
    // unknown.
    const int level = static_cast<int>(status->getBatteryLevel() * 100.0f);
    const int state = static_cast<int>(status->getBatteryState());
    callbackScriptHandler("onBattery|" + std::to_string(level) + "|" + std::to_string(state));
    log("battery level:%d, state:%d", level, state);
}

void LuaObjectCBridge::statusBarOrientationChange()
{
    switch (DeviceStatus::getInstance()->getStatusBarOrientation()) {
    case DeviceStatus::InterfaceOrientation::LANDSCAPE_RIGHT:
        callbackScriptHandler("onStatusBarOrientation|0");
        log("statusBarOrientationChange:0");
        break;
    case DeviceStatus::InterfaceOrientation::LANDSCAPE_LEFT:
        callbackScriptHandler("onStatusBarOrientation|1");
        log("statusBarOrientationChange:1");
        break;
    // Other orientations, portrait among them, send nothing, so the script keeps the last
    // landscape value it was told.
    default:
        break;
    }
}

void LuaObjectCBridge::callPlatformFunc(const ValueMap& arguments)
{
    // A missing func reads as empty text and, like an unknown name, matches no branch and does
    // nothing.
    const std::string func = bridgeText(arguments, "func");
    PlatformSDK* sdk = PlatformSDK::getInstance();
    if (func == "login") {
        sdk->loginSDK();
    } else if (func == "logout") {
        sdk->logoutSDK();
    } else if (func == "pay") {
        sdk->payProduct(arguments);
    } else if (func == "commitUserInfo") {
        // Values below 3 are dropped without a log line, and so is a missing subType, which reads
        // as 0. From 3 up the report goes on to submitUserInfo, which treats exactly 3 as a new
        // role.
        if (bridgeInt(arguments, "subType") >= 3)
            sdk->submitUserInfo(arguments);
    } else if (func == "commitGiftCode") {
        // The code itself is a voucher; the log only notes that one came.
        log("gift code: (%zu characters)", bridgeText(arguments, "code").size());
    } else if (func == "copyClipboard") {
        const std::string content = bridgeText(arguments, "content");
        Clipboard::setText(content);
        // The precision limits only the log line, counted in bytes; the clipboard has already been
        // given the whole text.
        log("copy 2 clipboard content: %.*s", kMaxLoggedText, content.c_str());
    }
}

int LuaObjectCBridge::getBatteryQuantity()
{
    DeviceStatus* status = DeviceStatus::getInstance();
    // Monitoring is switched on here as well because a script may ask for the level before any
    // listener has been set.
    status->setBatteryMonitoringEnabled(true);
    return static_cast<int>(status->getBatteryLevel() * 100.0f);
}

int LuaObjectCBridge::getNetworkType()
{
    switch (NetworkReachability::currentStatus()) {
    case NetworkReachability::Status::NOT_REACHABLE:
        log("Current Reachability Status : notReachable");
        return 0;
    case NetworkReachability::Status::REACHABLE_VIA_WWAN:
        log("Current Reachability Status : 3/4G");
        return 3;
    case NetworkReachability::Status::REACHABLE_VIA_WIFI:
        log("Current Reachability Status : WIFI");
        return 5;
    }
    // Reached only for a status outside the three cases above; it reads as no network.
    return 0;
}

std::string LuaObjectCBridge::deviceVersion()
{
    std::string machine = DeviceInfo::getMachine();
    // "abc8,1" becomes "abc8 1". platformInfoJson uses the same method for "deviceType", so
    // scripts see one form in both places.
    for (char& c : machine) {
        if (c == ',')
            c = ' ';
    }
    return machine;
}

std::string LuaObjectCBridge::platformInfoJson()
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    // The writer escapes quotes and control characters, so device texts cannot break the record.
    auto text = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    writer.StartObject();
    text("pid", "mrb2plume");
    text("parentPid", "mrb");
    text("deviceProduct", DeviceInfo::getModel());
    text("deviceOsVer", DeviceInfo::getSystemVersion());
    text("deviceId", DeviceInfo::getVendorIdentifier());
    text("deviceType", deviceVersion());
    text("versionName", ShellSettings::versionName());
    writer.Key("versionCode");
    // The version code is kept as text but written as a JSON number, unlike "isDebug", which is
    // the string "0". Text that does not start with a number gives 0.
    writer.Int(std::atoi(ShellSettings::versionCode().c_str()));
    text("isDebug", "0");
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

} // namespace e2d
