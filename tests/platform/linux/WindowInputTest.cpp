// Input put into the window libraries' own queues, for both window backends
// (SDL's offscreen window, GLFW's window on a virtual X server): keys reach
// the keyboard listeners pressed and released with the engine's codes, and
// the mouse's buttons, moves and wheel reach the mouse listeners in view
// coordinates while the left button still makes touches. Without the
// offscreen driver or Xvfb the tests skip, except under E2D_CI=1, where they
// fail. A click off the text control being edited ends its editing before
// it is dispatched; one on the control is the control's. Also: GLFW's window
// multisamples as SDL's does.

#include "support/WindowInput.h"
#include "../FakePlatformDirector.h"
#include "EdgeDrawing.h"
#include "ScopedEnv.h"
#include "support/GLTestContext.h"
#include "support/TestEnvironment.h"
#include "support/VirtualXServer.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/events/EventKeyboard.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerMouse.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/EventMouse.h"
#include "base/events/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/TextInputViewLinux.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace {

using K = EventKeyboard::KeyCode;

class WindowInputTest : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The shared context keeps the GL driver loaded while the window's
        // display comes and goes: the driver leaves a few blocks behind each
        // time it is unloaded, which the leak checker cannot name once it is.
        E2D_REQUIRE_GL();
        const std::string backend = GetParam();
        if (backend == "glfw") {
            std::string problem;
            const std::string display = test::VirtualXServer::display(&problem);
            if (display.empty())
                E2D_MISSING_DEPENDENCY(problem);
            displayEnv = std::make_unique<test::ScopedEnv>("DISPLAY", display.c_str());
        }
        backendEnv = std::make_unique<test::ScopedEnv>("E2D_WINDOW_BACKEND", backend.c_str());
        GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8, samples});
        view = GLViewImpl::createWithRect("input", Rect(0, 0, 160, 120));
        GLView::setGLContextAttrs(GLContextAttrs{});
        if (!view)
            E2D_MISSING_DEPENDENCY("no " + backend + " window (see the log)");
        view->retain();
        link.view = view;
        input = std::make_unique<test::WindowInput>(view->getSurface());
        ASSERT_EQ(input->isSdl(), backend == "sdl");
        // The pointer starts over the window, and what the window's start
        // left in the queue is gone before anything listens.
        ASSERT_TRUE(input->moveTo(1, 1));
        view->pollEvents();
    }
    void TearDown() override
    {
        GLView::resetTouches();
        if (view)
            view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        if (test::GLTestContext::get())
            test::GLTestContext::get()->makeCurrent();
    }

    std::string at(const Vec2& p) { return "@" + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)); }

    void listen()
    {
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](K code, Event*) { log.push_back("P" + std::to_string(int(code))); };
        keys->onKeyReleased = [this](K code, Event*) { log.push_back("R" + std::to_string(int(code))); };
        link.dispatcher->addEventListenerWithFixedPriority(keys, 1);

        auto* mouse = EventListenerMouse::create();
        auto record = [this](const char* kind) {
            return [this, kind](EventMouse* e) {
                std::string line = kind + std::to_string(e->getMouseButton());
                if (e->getMouseEventType() == EventMouse::MouseEventType::MOUSE_SCROLL)
                    line += "/" + std::to_string(int(e->getScrollX())) + "," + std::to_string(int(e->getScrollY()));
                log.push_back(line + at(e->getLocationInView()));
            };
        };
        mouse->onMouseDown = record("down");
        mouse->onMouseUp = record("up");
        mouse->onMouseMove = record("move");
        mouse->onMouseScroll = record("scroll");
        link.dispatcher->addEventListenerWithFixedPriority(mouse, 1);

        auto* touches = EventListenerTouchAllAtOnce::create();
        auto touched = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& all, Event*) {
                for (Touch* t : all)
                    log.push_back(phase + std::to_string(t->getID()) + at(t->getLocationInView()));
            };
        };
        touches->onTouchesBegan = touched("B");
        touches->onTouchesMoved = touched("M");
        touches->onTouchesEnded = touched("E");
        link.dispatcher->addEventListenerWithFixedPriority(touches, 2);
    }

    int samples = 0;
    test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    std::unique_ptr<test::ScopedEnv> displayEnv;
    std::unique_ptr<test::ScopedEnv> backendEnv;
    test::FakePlatformDirector link;
    GLViewImpl* view = nullptr;
    std::unique_ptr<test::WindowInput> input;
    std::vector<std::string> log;
};

TEST_P(WindowInputTest, KeysReachTheKeyboardListenersPressedAndReleased)
{
    listen();
    struct Stroke {
        const char* name;
        bool numLock;
        K code;
    };
    const Stroke strokes[] = {
        {"a", false, K::KEY_A},           {"z", false, K::KEY_Z},
        {"0", false, K::KEY_0},           {"9", false, K::KEY_9},
        {"space", false, K::KEY_SPACE},   {"F1", false, K::KEY_F1},
        {"F12", false, K::KEY_F12},       {"ctrl", false, K::KEY_LEFT_CTRL},
        {"alt", false, K::KEY_LEFT_ALT},  {"kp7", false, K::KEY_KP_HOME},
        {"kp7", true, K::KEY_7},          {"kpenter", true, K::KEY_KP_ENTER},
        {"escape", false, K::KEY_ESCAPE},
    };
    std::vector<std::string> expected;
    // Shift held over a letter: the letter's key, then shift's release.
    ASSERT_TRUE(input->key("shift", true));
    ASSERT_TRUE(input->key("a", true));
    ASSERT_TRUE(input->key("a", false));
    ASSERT_TRUE(input->key("shift", false));
    for (const char* e : {"P12", "P124", "R124", "R12"})
        expected.push_back(e);
    for (const Stroke& s : strokes) {
        ASSERT_TRUE(input->key(s.name, true, s.numLock)) << s.name;
        ASSERT_TRUE(input->key(s.name, false, s.numLock)) << s.name;
        expected.push_back("P" + std::to_string(int(s.code)));
        expected.push_back("R" + std::to_string(int(s.code)));
    }
    view->pollEvents();
    EXPECT_EQ(log, expected);
}

TEST_P(WindowInputTest, MouseButtonsMovesAndTheWheelReachTheMouseListeners)
{
    // Two pixels a design unit: (30, 40) pixels is (15, 20) in the view.
    view->setDesignResolutionSize(80, 60, ResolutionPolicy::LETTERBOX);
    listen();
    ASSERT_TRUE(input->moveTo(30, 40));
    ASSERT_TRUE(input->mouseButton(1, true));
    ASSERT_TRUE(input->mouseButton(1, false));
    ASSERT_TRUE(input->wheel(1));
    ASSERT_TRUE(input->wheel(-1));
    // The left button is a touch as well, and moves it while it is held.
    ASSERT_TRUE(input->mouseButton(0, true));
    ASSERT_TRUE(input->moveTo(50, 60));
    ASSERT_TRUE(input->mouseButton(0, false));
    view->pollEvents();
    const std::vector<std::string> expected = {
        "move-1@15,20",       "down1@15,20", "up1@15,20",   "scroll-1/0,-1@15,20",
        "scroll-1/0,1@15,20", "B0@15,20",    "down0@15,20", "M0@25,30",
        "move0@25,30",        "E0@25,30",    "up0@25,30",
    };
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(view->getAllTouches().empty());
}

// Reports the end of editing into the test's log, next to the input it sees.
class EndRecordingPartner : public NativeTextInputPartner {
public:
    explicit EndRecordingPartner(std::vector<std::string>& log) : _log(log) {}
    int getMaxLength() override { return -1; }
    void editBoxEditingDidBegin() override {}
    void editBoxEditingChanged(const std::string&) override {}
    void editBoxEditingDidEnd(const std::string& text, TextInputEndAction action) override
    {
        _log.push_back("ended:" + text + ":" + std::to_string(static_cast<int>(action)));
    }
    void refreshInactiveText() override {}

private:
    std::vector<std::string>& _log;
};

TEST_P(WindowInputTest, ClickOffTheEditedTextControlEndsEditingBeforeItsTouch)
{
    listen();
    EndRecordingPartner partner(log);
    // Points (20, 30)-(100, 60), top-left origin, in a 160 x 120 window.
    TextInputViewLinux control(Rect(20, 30, 80, 30), &partner);
    control.setInputMode(6);
    control.setVisible(true);
    control.openKeyboard();
    control.setText("hi");
    ASSERT_TRUE(control.isEditing());
    ASSERT_TRUE(view->isKeyboardShown());

    struct Click {
        int x, y;
        std::vector<std::string> seen;
    };
    const Click clicks[] = {
        // On the control: its own click, ending nothing, no touch.
        {60, 45, {"move-1@60,45", "down0@60,45", "up0@60,45"}},
        {25, 55, {"move-1@25,55", "down0@25,55", "up0@25,55"}},
        // Off it: editing ends first, then the click is a touch as ever.
        {120, 90, {"move-1@120,90", "ended:hi:0", "B0@120,90", "down0@120,90", "E0@120,90", "up0@120,90"}},
        // With the keyboard down nothing more ends.
        {60, 45, {"move-1@60,45", "B0@60,45", "down0@60,45", "E0@60,45", "up0@60,45"}},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(testing::Message() << click.x << "," << click.y);
        log.clear();
        ASSERT_TRUE(input->moveTo(click.x, click.y));
        ASSERT_TRUE(input->mouseButton(0, true));
        ASSERT_TRUE(input->mouseButton(0, false));
        view->pollEvents();
        EXPECT_EQ(log, click.seen);
    }
    EXPECT_FALSE(control.isEditing());
    EXPECT_FALSE(view->isKeyboardShown());
    EXPECT_TRUE(view->getAllTouches().empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, WindowInputTest, testing::Values("sdl", "glfw"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

class GlfwMultisampledWindowTest : public WindowInputTest {
protected:
    void SetUp() override
    {
        samples = 4;
        WindowInputTest::SetUp();
    }
};

TEST_P(GlfwMultisampledWindowTest, EdgePixelsReadBackBlended)
{
    EXPECT_GT(view->getSurface()->getSamples(), 1);
    ASSERT_TRUE(view->makeContextCurrent());
    // After a swap the engine still draws into the multisampled buffer.
    view->swapBuffers();
    ASSERT_TRUE(test::drawSlantedTriangle(160, 120));
    EXPECT_GT(test::blendedEdgePixels(view->getSurface()->readPixels(), 160, 120), 20);
}

INSTANTIATE_TEST_SUITE_P(Backends, GlfwMultisampledWindowTest, testing::Values("glfw"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
} // namespace e2d
