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

namespace e2d {

namespace {

void controllerTellChannel(ChannelAppEvent event)
{
    if (ChannelService* service = ChannelService::get())
        service->applicationEvent(event);
}

} // namespace

AppController::~AppController()
{
    FrameDriver::setActivityListener(nullptr);
    if (!_launched)
        return;
    PlatformSDK::destroyInstance();
    LuaObjectCBridge::destroyInstance();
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
    _launched = true;

    app->run();

    if (ChannelService* service = ChannelService::get()) {
        service->configure(ShellSettings::channelProductKey(), ShellSettings::channelProductCode());
        service->initialize();
    }
    PlatformSDK::getInstance()->initSDK();
    return true;
}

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

int AppController::supportedInterfaceOrientations()
{
    ChannelService* service = ChannelService::get();
    if (service && service->channelType() == kServiceOrientationChannel)
        return service->supportedOrientations();
    return kLandscapeOrientations;
}

} // namespace e2d
