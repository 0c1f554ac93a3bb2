/*
 * Passes login, logout, role and payment requests to the installed channel service, and turns its
 * notifications into log lines and script events. Requests look the service up anew and copy
 * script fields into role and order records. Notifications arrive once initSDK has set the
 * observer, whose callback goes through the global instance to onNotification and on to a handler
 * for that kind. _hasLogin ties the two directions together: a successful login notification sets
 * it, logoutSDK requires it, and a successful logout notification clears it.
 */
#include "shell/PlatformSDK.h"

#include "base/Log.h"
#include "platform/DeviceStatus.h"
#include "scripting/lua-bindings/runtime/LuaObjcBridge.h"
#include "shell/LuaObjectCBridge.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

namespace e2d {

namespace {

PlatformSDK* s_platformSDK = nullptr;

// The result refers into the map, or to the shared null value when the key is missing, so it must
// not be kept longer than the map.
const Value& sdkField(const ValueMap& info, const char* key)
{
    auto it = info.find(key);
    return it == info.end() ? Value::Null : it->second;
}

// The notification as a log text, with the login token left out.
std::string sdkDescribe(const ValueMap& userInfo)
{
    // The masking is done on a copy, since loginCallBack still needs the real token from the
    // original after logging.
    ValueMap shown = userInfo;
    if (shown.count("user_token"))
        shown["user_token"] = Value("<hidden>");
    return LuaObjcBridge::describe(Value(shown));
}

} // namespace

PlatformSDK* PlatformSDK::getInstance()
{
    if (!s_platformSDK)
        s_platformSDK = new PlatformSDK();
    return s_platformSDK;
}

void PlatformSDK::destroyInstance()
{
    delete s_platformSDK;
    s_platformSDK = nullptr;
}

PlatformSDK::PlatformSDK()
{
    DeviceStatus::getInstance()->setBatteryMonitoringEnabled(true);
}

PlatformSDK::~PlatformSDK()
{
    // The service may have been replaced since initSDK, so the stored pointer is used only if it
    // is still the installed one.
    if (_observed && _observed == ChannelService::get())
        _observed->setObserver(nullptr);
}

void PlatformSDK::initSDK()
{
    // Set even when no service is found: hasInit() tells that initSDK has run, not that login or
    // payment can work.
    _hasInit = true;
    ChannelService* service = ChannelService::get();
    if (!service) {
        log("PlatformSDK: no channel service; login and payment are unavailable");
        return;
    }
    // A repeated call with the same service changes nothing, while a different service gets the
    // observer too.
    if (service == _observed)
        return;
    _observed = service;
    // The callback looks up the global instead of capturing this, so a notification that comes
    // after destroyInstance is dropped.
    service->setObserver([](ChannelNotification notification, const ValueMap& userInfo) {
        if (s_platformSDK)
            s_platformSDK->onNotification(notification, userInfo);
    });
}

void PlatformSDK::loginSDK()
{
    if (ChannelService* service = ChannelService::get())
        service->showLogin();
}

void PlatformSDK::logoutSDK()
{
    if (!_hasLogin)
        return;
    if (ChannelService* service = ChannelService::get())
        service->logout();
}

void PlatformSDK::submitUserInfo(const ValueMap& info)
{
    ChannelService* service = ChannelService::get();
    if (!service)
        return;
    const bool isNewRole = sdkField(info, "subType").asInt() == 3;
    service->reportRole(roleRecord(info), isNewRole);
}

void PlatformSDK::payProduct(const ValueMap& info)
{
    ChannelService* service = ChannelService::get();
    if (!service)
        return;
    // Both records are built from the one map, so a payment request has to carry the role fields
    // beside the order fields. A nonzero answer is only logged.
    const int answer = service->pay(orderRecord(info, service->channelType()), roleRecord(info));
    if (answer != 0)
        log("%d", answer);
}

ChannelRoleRecord PlatformSDK::roleRecord(const ValueMap& info)
{
    // The script's values are copied without conversion, so a missing key becomes a null Value.
    // fightPower does not come from the script at all.
    ChannelRoleRecord role;
    role.serverName = sdkField(info, "zoneName");
    role.roleName = sdkField(info, "roleName");
    role.serverId = sdkField(info, "zoneId");
    role.roleId = sdkField(info, "roleId");
    role.balance = sdkField(info, "balance");
    role.vipLevel = sdkField(info, "vipLevel");
    role.roleLevel = sdkField(info, "roleLevel");
    role.guildName = sdkField(info, "guildName");
    role.createTime = sdkField(info, "roleCreateTimeStr");
    role.fightPower = "0";
    return role;
}

ChannelOrderRecord PlatformSDK::orderRecord(const ValueMap& info, int channelType)
{
    ChannelOrderRecord order;
    // On channel type 9999 the script's "id" is ignored in favour of the fixed goods id.
    order.goodsId = channelType == kFixedGoodsChannel ? Value(kFixedGoodsId) : sdkField(info, "id");
    order.productName = sdkField(info, "productName");
    order.orderId = sdkField(info, "orderId");
    order.count = sdkField(info, "count").asInt();
    // Prices keep their fraction: 6.5 is not 6.
    order.amount = sdkField(info, "price").asDouble();
    order.callbackUrl = sdkField(info, "curl");
    order.extra = sdkField(info, "extra");
    return order;
}

std::string PlatformSDK::loginRecordJson(const std::string& userId, const std::string& token, int channelType)
{
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    auto text = [&writer](const char* key, const std::string& value) {
        writer.Key(key);
        writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    // Every field is written as a JSON string, numbers included: channel type 9999 becomes "9999".
    // Apart from account, token and channel, the values are the same for each login.
    writer.StartObject();
    text("account", userId);
    text("token", token);
    text("timeStamp", "");
    text("channel", std::to_string(channelType));
    text("showQuitUI", "1");
    text("age", "0");
    text("isRealName", "1");
    writer.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

void PlatformSDK::onNotification(ChannelNotification notification, const ValueMap& userInfo)
{
    switch (notification) {
    case ChannelNotification::INIT_FINISHED:
        initResult(userInfo);
        break;
    case ChannelNotification::LOGIN:
        loginCallBack(userInfo);
        break;
    case ChannelNotification::LOGOUT:
        logoutCallBack(userInfo);
        break;
    case ChannelNotification::PAY_RESULT:
        paySuccessed(userInfo);
        break;
    }
}

void PlatformSDK::initResult(const ValueMap& userInfo)
{
    log("init result:%s", sdkDescribe(userInfo).c_str());
    log("%s", ChannelService::resultCode(userInfo) == 0 ? "初始化成功" : "渠道初始化失败");
}

void PlatformSDK::loginCallBack(const ValueMap& userInfo)
{
    log("登录成功通知%s", sdkDescribe(userInfo).c_str());
    ChannelService* service = ChannelService::get();
    // A failed login ends here with only the log line: no event is sent, and _hasLogin keeps its
    // earlier value.
    if (ChannelService::resultCode(userInfo) != 0 || !service)
        return;
    // Set before the event goes out, so a script that asks for logout from inside its "onLogin|"
    // handler gets past the check in logoutSDK.
    _hasLogin = true;
    const std::string json =
        loginRecordJson(service->userId(), sdkField(userInfo, "user_token").asString(), service->channelType());
    LuaObjectCBridge::callbackScriptHandler("onLogin|" + json);
}

void PlatformSDK::logoutCallBack(const ValueMap& userInfo)
{
    log("%s", "PlatformSDK::logoutCallBack");
    if (ChannelService::resultCode(userInfo) == 0) {
        // Cleared before the event for the same reason. After a failed logout the flag stays set,
        // so logoutSDK can be called again.
        _hasLogin = false;
        log("注销成功");
        LuaObjectCBridge::callbackScriptHandler("onLogout|");
    } else {
        log("注销失败");
    }
}

void PlatformSDK::paySuccessed(const ValueMap& userInfo)
{
    log("充值结果%s", sdkDescribe(userInfo).c_str());
    const int code = ChannelService::resultCode(userInfo);
    const std::string orderId = sdkField(userInfo, "orderId").asString();
    const std::string cpOrderId = sdkField(userInfo, "cpOrderId").asString();
    // Codes other than 0, -400 and -401 leave just the result line above. The script gets no event
    // in any of these cases.
    if (code == 0)
        log("充值成功数据：%s,%s", orderId.c_str(), cpOrderId.c_str());
    else if (code == -400 || code == -401)
        log("充值失败数据%s,%s", orderId.c_str(), cpOrderId.c_str());
}

} // namespace e2d
