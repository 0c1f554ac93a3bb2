#pragma once
// The game's bridge to the channel service (ChannelService, as installed):
// login, logout, role reports and payment on the scripts' behalf
// (LuaObjectCBridge's "callPlatformFunc:"), and the service's answers back
// to them: a successful login sends "onLogin|" with the login record
// (pretty JSON, seven keys), a successful logout "onLogout|". Failed
// results, the init result and payment results are only logged; payment is
// settled between the service and the game server.
//
// initSDK observes the service's notifications once. Without a channel
// service every call is skipped. Main thread only.

#include "base/Value.h"
#include "platform/ChannelService.h"

#include <string>

namespace e2d {

class PlatformSDK {
public:
    // The channel type under which the goods id is replaced.
    static constexpr int kFixedGoodsChannel = 9999;
    static constexpr const char* kFixedGoodsId = "productlist.name";

    // Made on first use; switches battery monitoring on.
    static PlatformSDK* getInstance();
    static void destroyInstance();

    void initSDK();
    void loginSDK();
    // Only while logged in.
    void logoutSDK();
    // A new role exactly when "subType" is 3.
    void submitUserInfo(const ValueMap& info);
    void payProduct(const ValueMap& info);

    bool hasInit() const { return _hasInit; }
    bool hasLogin() const { return _hasLogin; }

    // The channel service's notification handlers.
    void onNotification(ChannelNotification notification, const ValueMap& userInfo);

    static ChannelRoleRecord roleRecord(const ValueMap& info);
    static ChannelOrderRecord orderRecord(const ValueMap& info, int channelType);
    static std::string loginRecordJson(const std::string& userId, const std::string& token, int channelType);

private:
    PlatformSDK();
    ~PlatformSDK();

    void initResult(const ValueMap& userInfo);
    void loginCallBack(const ValueMap& userInfo);
    void logoutCallBack(const ValueMap& userInfo);
    void paySuccessed(const ValueMap& userInfo);

    bool _hasInit = false;
    bool _hasLogin = false;
    ChannelService* _observed = nullptr;
};

} // namespace e2d
