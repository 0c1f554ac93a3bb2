/*
 * Runs the launch sequence and then relays what the platform reports to the application object and
 * the channel service. The frame driver's activity changes come in through a listener that
 * didFinishLaunching sets and the destructor clears. URLs pass acceptsURL first, and a missing
 * channel service means that the event or request is dropped quietly. The _launched flag records
 * that the view was made, and decides whether the destructor has anything to tear down.
 */
#include "shell/AppController.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "math/Color4F.h"
#include "platform/Application.h"
#include "platform/ChannelService.h"
#include "platform/Device.h"
#include "platform/FrameDriver.h"
#include "platform/GLView.h"
#include "shell/LuaObjectCBridge.h"
#include "shell/PlatformSDK.h"
#include "shell/ShellSettings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace e2d {

namespace {

void controllerTellChannel(ChannelAppEvent event)
{
    if (ChannelService* service = ChannelService::get())
        service->applicationEvent(event);
}

// A refused URL as a log shows it: at most 64 bytes, anything unprintable
// as \xNN, with its length.
std::string controllerShownURL(const std::string& url)
{
    constexpr std::size_t kShown = 64;
    std::string shown;
    for (std::size_t i = 0; i < url.size() && i < kShown; ++i) {
        const auto byte = static_cast<unsigned char>(url[i]);
        // The backslash is escaped as well, so a URL that spells out \x0A itself cannot be
        // mistaken for one holding the byte 0x0A.
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            shown += static_cast<char>(byte);
        } else {
            // Room for the backslash, the x, two hex digits and the closing zero: byte 0x0A gives
            // \x0A.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    if (url.size() > kShown)
        shown += "...";
    return "'" + shown + "' (" + std::to_string(url.size()) + " bytes)";
}

// The service, when the URL may go to it; otherwise null and a log line.
ChannelService* controllerServiceForURL(const char* call, const std::string& url)
{
    std::string why;
    // A null answer has two causes, a refused URL or no channel service; only the refusal is
    // logged.
    if (!AppController::acceptsURL(url, &why)) {
        log("AppController: %s: refusing the URL %s: %s", call, controllerShownURL(url).c_str(), why.c_str());
        return nullptr;
    }
    return ChannelService::get();
}

} // namespace

AppController::~AppController()
{
    // The listener captures this object, so it goes first, before any teardown during which an
    // activity change could still call in.
    FrameDriver::setActivityListener(nullptr);
    if (!_launched)
        return;
    PlatformSDK::destroyInstance();
    LuaObjectCBridge::destroyInstance();
    // Asked first, so that teardown does not go through getInstance when there is no director left
    // to end.
    if (Director::hasInstance()) {
        // Ends the director the way the program does: at the next loop.
        Director::getInstance()->end();
        Director::getInstance()->mainLoop();
    }
}

bool AppController::didFinishLaunching(const LaunchOptions& options, std::string* error)
{
    Application* app = Application::getInstance();
    if (!app) {
        if (error)
            *error = "no application object";
        return false;
    }
    // Must come before loadView, because the GL context is made with the attributes set here.
    app->initGLContextAttrs();
    GLView* view = _viewController.loadView(options, error);
    if (!view)
        return false;
    Device::setKeepScreenOn(true);

    Director* director = Director::getInstance();
    director->setOpenGLView(view);
    view->setDesignResolutionSize(static_cast<float>(options.width), static_cast<float>(options.height),
                                  ResolutionPolicy::LETTERBOX);
    director->setClearColor(
        Color4F(options.clearColor[0], options.clearColor[1], options.clearColor[2], options.clearColor[3]));
    FrameDriver::setActivityListener([this](bool active) { onActivityChanged(active); });
    // Set before run, so the destructor still cleans up when the game's own launch fails.
    _launched = true;

    // The first script runs in here, and so before the channel service is configured below.
    app->run();

    if (ChannelService* service = ChannelService::get()) {
        service->configure(ShellSettings::channelProductKey(), ShellSettings::channelProductCode());
        service->initialize();
    }
    PlatformSDK::getInstance()->initSDK();
    return true;
}

// The two directions mirror each other: leaving sends WILL_RESIGN_ACTIVE then
// DID_ENTER_BACKGROUND, returning sends WILL_ENTER_FOREGROUND then DID_BECOME_ACTIVE.
void AppController::onActivityChanged(bool active)
{
    if (active) {
        applicationWillEnterForeground();
        applicationDidBecomeActive();
    } else {
        applicationWillResignActive();
        applicationDidEnterBackground();
    }
}

void AppController::applicationWillResignActive()
{
    controllerTellChannel(ChannelAppEvent::WILL_RESIGN_ACTIVE);
}

void AppController::applicationDidBecomeActive()
{
    controllerTellChannel(ChannelAppEvent::DID_BECOME_ACTIVE);
}

void AppController::applicationDidEnterBackground()
{
    // With AppDelegate as the application, the sound is paused and the script function has run by
    // the time the service hears of it.
    if (Application* app = Application::getInstance())
        app->applicationDidEnterBackground();
    controllerTellChannel(ChannelAppEvent::DID_ENTER_BACKGROUND);
}

void AppController::applicationWillEnterForeground()
{
    if (Application* app = Application::getInstance())
        app->applicationWillEnterForeground();
    controllerTellChannel(ChannelAppEvent::WILL_ENTER_FOREGROUND);
}

void AppController::applicationWillTerminate()
{
    controllerTellChannel(ChannelAppEvent::WILL_TERMINATE);
}

bool AppController::acceptsURL(const std::string& url, std::string* why)
{
    // Gives false every time, so each check can return it directly. The reason is written only
    // when the caller passed a string, and an accepted URL leaves that string as it was.
    auto refuse = [why](const std::string& reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (url.empty())
        return refuse("it is empty");
    // Exactly kMaxURLLength bytes still pass; 8193 are refused before the bytes are scanned.
    if (url.size() > kMaxURLLength)
        return refuse("it is longer than " + std::to_string(kMaxURLLength) + " bytes");
    const bool printable = std::all_of(url.begin(), url.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        // The lower bound shuts out the space and control bytes, the upper one DEL. As unsigned
        // values, the bytes of a UTF-8 character are 128 or more and fail the upper bound.
        return byte > 0x20 && byte < 0x7F;
    });
    if (!printable)
        return refuse("it holds a byte that is not printable ASCII (a space, a control byte or a non-ASCII byte)");
    // A scheme: a letter, then letters, digits, '+', '-' and '.', up to a
    // colon with something after it.
    std::size_t colon = 0;
    // Digits and signs count only once colon is above 0, which forces a letter first: "a1+b:x"
    // stops at index 4, on the colon, while "1a:x" stops at 0 and is refused.
    while (colon < url.size() && (std::isalpha(static_cast<unsigned char>(url[colon])) ||
                                  (colon > 0 && (std::isdigit(static_cast<unsigned char>(url[colon])) ||
                                                 url[colon] == '+' || url[colon] == '-' || url[colon] == '.'))))
        ++colon;
    // The length is tested before url[colon] is read, since the loop may have run to the end.
    // "game:" has its colon at 4 and a size of 5, so it is refused; "game:x" passes.
    if (colon == 0 || colon + 1 >= url.size() || url[colon] != ':')
        return refuse("it does not start with a scheme and a colon followed by more");
    return true;
}

bool AppController::handleOpenURL(const std::string& url)
{
    if (ChannelService* service = controllerServiceForURL("handleOpenURL", url))
        service->handleOpenURL(url);
    return true;
}

bool AppController::openURL(const std::string& url, const std::string& sourceApplication, const Value& annotation)
{
    if (ChannelService* service = controllerServiceForURL("openURL", url))
        service->openURLFromSource(url, sourceApplication, annotation);
    return true;
}

bool AppController::openURL(const std::string& url, const ValueMap& options)
{
    if (ChannelService* service = controllerServiceForURL("openURL", url))
        service->openURLWithOptions(url, options);
    return true;
}

bool AppController::continueUserActivity(const ChannelUserActivity& activity,
                                         ChannelService::RestorationHandler handler)
{
    // Without a service the handler is never called, though the answer is still true.
    if (ChannelService* service = ChannelService::get())
        service->continueUserActivity(activity, std::move(handler));
    return true;
}

void AppController::didReceiveRemoteNotification(const ValueMap& notification)
{
    if (ChannelService* service = ChannelService::get())
        service->didReceiveRemoteNotification(notification);
}

void AppController::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& deviceToken)
{
    if (ChannelService* service = ChannelService::get())
        service->didRegisterForRemoteNotifications(deviceToken);
}

void AppController::didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    if (ChannelService* service = ChannelService::get())
        service->didFailToRegisterForRemoteNotifications(error);
}

int AppController::supportedInterfaceOrientations()
{
    ChannelService* service = ChannelService::get();
    // The service is asked only when it exists and reports channel 39; in every other case, no
    // service included, the answer is 8 | 16, which is 24.
    if (service && service->channelType() == kServiceOrientationChannel)
        return service->supportedOrientations();
    return kLandscapeOrientations;
}

} // namespace e2d
