#pragma once
// The channel service of this port: an in-process stand-in that talks to no
// real service. Login, logout and payment succeed or fail as its settings
// say (from code, or from a settings file of "key = value" lines), and each
// answer arrives as a notification on the main thread: posted to the
// scheduler's hand-back list, so it is delivered at the end of a later
// Scheduler::update (at once when no scheduler exists).
//
// Settings file keys: channel_type, user_id, user_token (text, at most 256
// bytes), init_result, login_result, logout_result, pay_result (the result
// code of each notification; 0 is success), pay_answer (what pay returns;
// non-zero means the order was refused and no result follows),
// orientations (the orientation mask it answers). '#' starts a comment.
//
// It keeps what the game told it (the calls in order, the last role report
// and order) so tests and logs can see it. URLs to open, user activities
// and remote notifications are recorded and logged (a URL by its scheme and
// length only, as it may carry a login code) and handled by none: the URL
// and activity calls answer false. Main thread only.

#include "platform/ChannelService.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace e2d {

class LocalChannelService : public ChannelService {
public:
    struct Settings {
        int channelType = 0;
        std::string userId = "local-user";
        std::string userToken = "local-token";
        int initResult = 0;
        int loginResult = 0;
        int logoutResult = 0;
        int payResult = 0;
        int payAnswer = 0;
        int orientations = 24;
    };
    // Runs a function on the main thread later.
    using Poster = std::function<void(std::function<void()>)>;

    LocalChannelService();
    ~LocalChannelService() override;

    const Settings& getSettings() const { return _settings; }
    void setSettings(const Settings& settings) { _settings = settings; }
    // Reads the settings file found through FileUtils; on a missing file
    // nothing changes and true is returned. Only a regular file of at most
    // 64 KiB is read, and opening it never waits: anything else (a FIFO, a
    // device, a folder) is refused with a log line (false). A bad line is
    // logged with the file name and line number and the file is refused
    // whole (false).
    bool loadSettingsFile(const std::string& fileName);
    // Parses settings text over the current settings; false and *error on a
    // bad line (nothing changes then).
    bool loadSettingsText(const std::string& text, std::string* error);
    // Null restores delivery through the scheduler.
    void setPoster(Poster poster) { _poster = std::move(poster); }

    void configure(const std::string& productKey, const std::string& productCode) override;
    void initialize() override;
    void setObserver(Observer observer) override { _observer = std::move(observer); }
    void applicationEvent(ChannelAppEvent event) override;
    bool handleOpenURL(const std::string& url) override;
    bool openURLFromSource(const std::string& url, const std::string& sourceApplication,
                           const Value& annotation) override;
    bool openURLWithOptions(const std::string& url, const ValueMap& options) override;
    bool continueUserActivity(const ChannelUserActivity& activity, RestorationHandler handler) override;
    void didReceiveRemoteNotification(const ValueMap& notification) override;
    void didRegisterForRemoteNotifications(const std::string& deviceToken) override;
    void didFailToRegisterForRemoteNotifications(const std::string& error) override;
    int supportedOrientations() override;
    int channelType() override;
    std::string userId() override;
    void showLogin() override;
    void logout() override;
    void reportRole(const ChannelRoleRecord& role, bool isNewRole) override;
    int pay(const ChannelOrderRecord& order, const ChannelRoleRecord& role) override;

    // What the game asked, in order ("configure", "initialize", "showLogin",
    // "logout", "reportRole", "pay", and the application events and
    // callbacks by name).
    const std::vector<std::string>& getCalls() const { return _calls; }
    bool isConfigured() const { return _configured; }
    bool isLoggedIn() const { return _loggedIn; }
    const ChannelRoleRecord& getLastRole() const { return _lastRole; }
    bool wasLastRoleNew() const { return _lastRoleNew; }
    const ChannelOrderRecord& getLastOrder() const { return _lastOrder; }

    static const char* appEventName(ChannelAppEvent event);

private:
    void record(const std::string& call);
    bool takeURL(const char* call, const std::string& url);
    void post(ChannelNotification notification, ValueMap userInfo);

    Settings _settings;
    Poster _poster;
    Observer _observer;
    std::shared_ptr<bool> _alive;
    std::vector<std::string> _calls;
    bool _configured = false;
    bool _loggedIn = false;
    ChannelRoleRecord _lastRole;
    bool _lastRoleNew = false;
    ChannelOrderRecord _lastOrder;
    int _orderCount = 0;
};

} // namespace e2d
