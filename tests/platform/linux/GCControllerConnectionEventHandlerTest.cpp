// The game-controller observer on SDL's controllers: a virtual controller
// attached and detached through SDL reaches the connection and disconnection
// handlers, from SDL's queue drained by the observer itself (no SDL window)
// and by the SDL window as the view polls. Handlers are kept, replaced and
// released with the instance.

#include "../FakePlatformDirector.h"
#include "ScopedEnv.h"
#include "support/GLTestContext.h"
#include "support/TestEnvironment.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/linux/Controller.h"
#include "platform/linux/GCControllerConnectionEventHandler.h"
#include "platform/linux/GLViewImpl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace {

// A virtual joystick with a controller's axes and buttons, which SDL
// reports as a game controller. Its device index, or -1.
int gccontrollerAttach(const char* name)
{
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
}

class GCControllerConnectionEventHandlerTest : public testing::Test {
protected:
    void TearDown() override { GCControllerConnectionEventHandler::destroyInstance(); }

    void observe()
    {
        GCControllerConnectionEventHandler::getInstance()->observerConnection(
            [this](Controller* c) {
                heard.push_back("connected " + c->getDeviceName());
                connected = c;
            },
            [this](Controller* c) {
                heard.push_back("disconnected " + c->getDeviceName());
                EXPECT_EQ(c, connected) << "the controller that came is the one that goes";
            });
    }

    // The handlers see a virtual controller come and go; `poll` reads SDL's queue.
    void attachAndDetach(const std::function<void()>& poll)
    {
        observe();
        poll(); // controllers already there (none on a test machine)
        heard.clear();
        const int index = gccontrollerAttach("Virtual Pad");
        if (index < 0)
            E2D_MISSING_DEPENDENCY(std::string("SDL makes no virtual controller: ") + SDL_GetError());
        poll();
        ASSERT_EQ(heard, (std::vector<std::string>{"connected Virtual Pad"}));
        auto now = GCControllerConnectionEventHandler::getInstance()->getControllers();
        ASSERT_EQ(now.size(), 1u);
        EXPECT_EQ(now[0], connected);
        EXPECT_GE(connected->getDeviceId(), 0);

        ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
        poll();
        EXPECT_EQ(heard, (std::vector<std::string>{"connected Virtual Pad", "disconnected Virtual Pad"}));
        EXPECT_TRUE(GCControllerConnectionEventHandler::getInstance()->getControllers().empty());
    }

    std::vector<std::string> heard;
    Controller* connected = nullptr;
};

TEST_F(GCControllerConnectionEventHandlerTest, VirtualControllerComesAndGoesWithoutAWindow)
{
    attachAndDetach([] { GCControllerConnectionEventHandler::pollEvents(); });
}

TEST_F(GCControllerConnectionEventHandlerTest, VirtualControllerComesAndGoesThroughTheSdlWindow)
{
    // The shared context keeps the GL driver loaded while the window's display comes and goes.
    E2D_REQUIRE_GL();
    test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    test::ScopedEnv backend{"E2D_WINDOW_BACKEND", "sdl"};
    test::FakePlatformDirector link;
    GLViewImpl* view = GLViewImpl::createWithRect("pad", Rect(0, 0, 64, 48));
    if (!view)
        E2D_MISSING_DEPENDENCY("SDL's offscreen video driver gives no GLES 2 window (see the log)");
    view->retain();
    attachAndDetach([view] { view->pollEvents(); });
    view->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    test::GLTestContext::get()->makeCurrent();
}

TEST_F(GCControllerConnectionEventHandlerTest, HandlersAreKeptReplacedAndReleasedWithTheInstance)
{
    auto first = std::make_shared<int>(0);
    auto second = std::make_shared<int>(0);
    GCControllerConnectionEventHandler* observer = GCControllerConnectionEventHandler::getInstance();
    EXPECT_EQ(GCControllerConnectionEventHandler::getInstance(), observer);
    EXPECT_FALSE(observer->isObserving());
    // Without observing, polling takes nothing from SDL.
    GCControllerConnectionEventHandler::pollEvents();

    observer->observerConnection([first](Controller*) {}, [first](Controller*) {});
    EXPECT_TRUE(observer->isObserving());
    EXPECT_EQ(first.use_count(), 3);
    observer->observerConnection([second](Controller*) {}, [second](Controller*) {});
    EXPECT_EQ(first.use_count(), 1) << "replaced handlers are dropped";
    EXPECT_EQ(second.use_count(), 3);

    GCControllerConnectionEventHandler::destroyInstance();
    EXPECT_EQ(second.use_count(), 1);
    // A later start is a fresh observer.
    EXPECT_FALSE(GCControllerConnectionEventHandler::getInstance()->isObserving());
    GCControllerConnectionEventHandler::destroyInstance();
    GCControllerConnectionEventHandler::destroyInstance(); // twice is harmless
}

} // namespace
} // namespace e2d
