#pragma once
// Where the platform enters the game on this machine: the launch sequence
// and the application's life-cycle calls.
//
// Launch, in order: the application sets its GL context attributes; the
// root view controller makes the GL view (headless, or a window) and the
// director takes it, with the launch options' size as design resolution
// and their clear colour; the screen is kept awake; Application::run
// launches the game (AppDelegate) and starts the frame loop only when that
// succeeds; then, whatever the launch gave, the channel service is
// configured with the build's product key and code and started, and
// PlatformSDK starts observing it.
//
// Life cycle: entering the background tells the application first and the
// channel service after; so does returning to the foreground. Resigning
// and regaining activity and termination only reach the channel service.
//
// Callbacks with data (URLs to open, user activities, remote notifications
// and their registration) are passed on to the channel service. The URL and
// activity calls answer true whatever the service answered: the
// application took the request. A URL comes from outside (on this machine,
// the command line a desktop's URL handler builds): it is passed on only
// when it has 1 to kMaxURLLength printable ASCII characters and starts with
// a scheme ("name:"), as data; any other is refused with a log line and
// goes nowhere.
// An iconified window is the background here: the frame driver's activity
// changes arrive as resign-active + enter-background and
// enter-foreground + become-active.
//
// The destructor stops PlatformSDK and LuaObjectCBridge and ends the
// director (the script engine stays until the application goes). Main
// thread only; one at a time.

#include "base/Value.h"
#include "platform/ChannelService.h"
#include "shell/LaunchOptions.h"
#include "shell/RootViewController.h"

#include <cstddef>
#include <string>

namespace e2d {

class Application;

class AppController {
public:
    // The orientations offered on every channel but the one that chooses
    // its own: landscape left and right.
    static constexpr int kLandscapeOrientations = 8 | 16;
    static constexpr int kServiceOrientationChannel = 39;
    // The longest URL to open passed on.
    static constexpr std::size_t kMaxURLLength = 8192;

    AppController() = default;
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    // The launch sequence; false (and *error) only when there is no
    // application object or no GL view could be made.
    bool didFinishLaunching(const LaunchOptions& options, std::string* error);

    void applicationWillResignActive();
    void applicationDidBecomeActive();
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationWillTerminate();

    bool handleOpenURL(const std::string& url);
    bool openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation);
    bool openURL(const std::string& url, const ValueMap& options);
    bool continueUserActivity(const ChannelUserActivity& activity, ChannelService::RestorationHandler handler);
    void didReceiveRemoteNotification(const ValueMap& notification);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);

    // Whether a URL from outside may be passed on; otherwise *why says why.
    static bool acceptsURL(const std::string& url, std::string* why);

    // The channel service's answer on the channel that chooses its own
    // orientations, landscape left and right otherwise.
    int supportedInterfaceOrientations();

    RootViewController& getViewController() { return _viewController; }

private:
    void onActivityChanged(bool active);

    RootViewController _viewController;
    bool _launched = false;
};

} // namespace e2d
