#pragma once
// The channel service: the outside service the game is published through.
// It owns the player's account (login, logout, the user id and the channel
// type), takes role reports and handles in-game payment. Its answers come as
// notifications on the main thread, each with user information holding the
// integer result "code" (0 is success); a login adds "user_token", a
// payment result "orderId" and "cpOrderId".
//
// The game reaches the service installed here; the port provides one
// (linux/LocalChannelService, an in-process stand-in). Without one the game
// skips every channel call. Main thread only.

#include "base/Seam.h"
#include "base/Value.h"

#include <functional>
#include <string>

namespace e2d {

// What the game reports of the player's role.
struct ChannelRoleRecord {
    Value serverName;
    Value roleName;
    Value serverId;
    Value roleId;
    Value balance;
    Value vipLevel;
    Value roleLevel;
    Value guildName;
    Value createTime;
    std::string fightPower = "0";
};

// One purchase.
struct ChannelOrderRecord {
    Value goodsId;
    Value productName;
    Value orderId;
    int count = 0;
    double amount = 0.0;
    Value callbackUrl;
    Value extra;
};

enum class ChannelNotification : int { INIT_FINISHED = 0, LOGIN = 1, LOGOUT = 2, PAY_RESULT = 3 };

// A user activity handed to the application to continue (a hand-off from
// another device, a search result, a web link opened in the application).
struct ChannelUserActivity {
    std::string activityType;
    std::string webpageURL;
    ValueMap userInfo;
};

// The application's life-cycle calls, passed on to the service.
enum class ChannelAppEvent : int {
    WILL_RESIGN_ACTIVE = 0,
    DID_BECOME_ACTIVE = 1,
    DID_ENTER_BACKGROUND = 2,
    WILL_ENTER_FOREGROUND = 3,
    WILL_TERMINATE = 4,
};

class ChannelService : public Seam<ChannelService> {
public:
    using Observer = std::function<void(ChannelNotification notification, const ValueMap& userInfo)>;

    // The key "code" of a notification's user information.
    static int resultCode(const ValueMap& userInfo);

    virtual ~ChannelService() = default;

    // The game's registration with the service (never logged).
    virtual void configure(const std::string& productKey, const std::string& productCode) = 0;
    // Starts the service; it answers with INIT_FINISHED.
    virtual void initialize() = 0;
    // The one receiver of the notifications; an empty function removes it.
    virtual void setObserver(Observer observer) = 0;
    virtual void applicationEvent(ChannelAppEvent event) = 0;

    // The application's data-carrying callbacks, passed on as they came.
    // The URL and activity calls answer whether the service handled them;
    // the application's own answer does not depend on it.
    //
    // A URL the application was asked to open, in the platform's three
    // forms: the URL alone; with the asking application and its annotation;
    // with the options of the request. The application hands over only
    // URLs it accepted (bounded, printable, with a scheme); they are data.
    virtual bool handleOpenURL(const std::string& url) = 0;
    virtual bool openURLFromSource(const std::string& url, const std::string& sourceApplication,
                                   const Value& annotation) = 0;
    virtual bool openURLWithOptions(const std::string& url, const ValueMap& options) = 0;
    // Called by the service (at most once) with the objects that take up
    // the activity.
    using RestorationHandler = std::function<void(const ValueVector& restoringObjects)>;
    virtual bool continueUserActivity(const ChannelUserActivity& activity, RestorationHandler handler) = 0;
    // A remote notification's payload; the token as the platform's bytes;
    // why registering failed.
    virtual void didReceiveRemoteNotification(const ValueMap& notification) = 0;
    virtual void didRegisterForRemoteNotifications(const std::string& deviceToken) = 0;
    virtual void didFailToRegisterForRemoteNotifications(const std::string& error) = 0;

    // The orientation mask the service asks for (bit 1 << orientation:
    // 2 portrait, 4 upside down, 8 landscape right, 16 landscape left).
    virtual int supportedOrientations() = 0;
    virtual int channelType() = 0;
    // The logged-in user's id ("" before a login).
    virtual std::string userId() = 0;
    // Shows the service's login; the result comes as LOGIN.
    virtual void showLogin() = 0;
    // The result comes as LOGOUT.
    virtual void logout() = 0;
    virtual void reportRole(const ChannelRoleRecord& role, bool isNewRole) = 0;
    // 0 when the service took the order (the result comes as PAY_RESULT);
    // anything else is the service's refusal code.
    virtual int pay(const ChannelOrderRecord& order, const ChannelRoleRecord& role) = 0;
};

} // namespace e2d
