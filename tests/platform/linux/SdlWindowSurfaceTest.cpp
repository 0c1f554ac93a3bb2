// The SDL window backend under SDL's offscreen video driver: SDL events
// pushed into its queue (fingers, mouse, text editing and input, window size
// changes) reach the view's touch listeners, the attached text receiver and
// an edit box's text control as the window would deliver them; the content scale follows the window's
// points over its frame buffer's pixels; multisampling reaches the window.
// Without the offscreen driver the tests skip, except under E2D_CI=1, where
// they fail.

#include "../FakePlatformDirector.h"
#include "EdgeDrawing.h"
#include "ScopedEnv.h"
#include "support/GLTestContext.h"
#include "support/TestEnvironment.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/IMEDelegate.h"
#include "base/events/Touch.h"
#include "platform/linux/GLViewImpl.h"
#include "platform/linux/SdlWindowSurface.h"
#include "platform/linux/TextInputViewLinux.h"
#include "support/WindowInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace e2d {
namespace {

class SdlRecordingIME : public IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, std::size_t len) override { log.push_back("insert:" + std::string(text, len)); }
    void setMarkedText(const std::string& text, int cursor, int selection) override
    {
        log.push_back("marked:" + text + "@" + std::to_string(cursor) + "+" + std::to_string(selection));
    }
    std::vector<std::string> log;
};

class SdlWindowSurfaceTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The shared context keeps the GL driver loaded while the window's
        // display comes and goes: the driver leaves a few blocks behind each
        // time it is unloaded, which the leak checker cannot name once it is.
        E2D_REQUIRE_GL();
        GLView::setGLContextAttrs(GLContextAttrs{8, 8, 8, 8, 24, 8, samples});
        view = GLViewImpl::createWithRect("sdl", Rect(0, 0, 160, 120));
        GLView::setGLContextAttrs(GLContextAttrs{});
        if (!view)
            E2D_MISSING_DEPENDENCY("SDL's offscreen video driver gives no GLES 2 window (see the log)");
        view->retain();
        link.view = view;
        surface = dynamic_cast<SdlWindowSurface*>(view->getSurface());
        ASSERT_NE(surface, nullptr);
        // Nothing left over from SDL's own start-up.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void TearDown() override
    {
        GLView::resetTouches();
        if (view)
            view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
        // Other tests of this program draw on the shared context.
        if (test::GLTestContext::get())
            test::GLTestContext::get()->makeCurrent();
    }

    void recordTouches()
    {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                for (Touch* t : touches) {
                    log.push_back(std::string(phase) + std::to_string(t->getID()));
                    points.push_back(t->getLocationInView());
                    forces.push_back(t->getCurrentForce());
                }
            };
        };
        listener->onTouchesBegan = record("B");
        listener->onTouchesMoved = record("M");
        listener->onTouchesEnded = record("E");
        link.dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }

    static void pushFinger(std::uint32_t type, SDL_FingerID finger, float x, float y, float pressure = 1.0f,
                           SDL_TouchID device = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = device;
        e.tfinger.fingerId = finger;
        e.tfinger.x = x;
        e.tfinger.y = y;
        e.tfinger.pressure = pressure;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushMouseButton(bool down, int x, int y, std::uint32_t which = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushEditing(const char* text, int start, int length)
    {
        SDL_Event e{};
        e.type = SDL_TEXTEDITING;
        std::strncpy(e.edit.text, text, sizeof(e.edit.text) - 1);
        e.edit.start = start;
        e.edit.length = length;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushText(const char* text)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::strncpy(e.text.text, text, sizeof(e.text.text) - 1);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static void pushWindowSize(int width, int height)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
        e.window.data1 = width;
        e.window.data2 = height;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }

    int samples = 0;
    test::ScopedEnv driver{"SDL_VIDEODRIVER", "offscreen"};
    test::ScopedEnv backend{"E2D_WINDOW_BACKEND", nullptr};
    test::FakePlatformDirector link;
    GLViewImpl* view = nullptr;
    SdlWindowSurface* surface = nullptr;
    std::vector<std::string> log;
    std::vector<Vec2> points;
    std::vector<float> forces;
};

TEST_F(SdlWindowSurfaceTest, FingersAreTouchesOfTheirOwnAndTheMouseIsNotOneOfThem)
{
    recordTouches();
    EXPECT_TRUE(view->hasDisplayRefresh());
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 160);
    pushFinger(SDL_FINGERDOWN, 3, 0.25f, 0.5f);
    pushFinger(SDL_FINGERDOWN, 9, 0.75f, 0.25f);
    pushFinger(SDL_FINGERMOTION, 3, 0.5f, 0.5f, 0.25f);
    // Made up by SDL from a finger, and from the mouse: dropped.
    pushMouseButton(true, 5, 5, SDL_TOUCH_MOUSEID);
    pushFinger(SDL_FINGERDOWN, 4, 0.1f, 0.1f, 1.0f, SDL_MOUSE_TOUCHID);
    pushFinger(SDL_FINGERUP, 9, 0.75f, 0.25f);
    // The real mouse is a touch apart from the fingers.
    pushMouseButton(true, 10, 10);
    pushMouseButton(false, 10, 10);
    pushFinger(SDL_FINGERUP, 3, 0.5f, 0.5f);
    view->pollEvents();

    EXPECT_EQ(log, (std::vector<std::string>{"B0", "B1", "M0", "E1", "B1", "E1", "E0"}));
    ASSERT_EQ(points.size(), 7u);
    // Pixels, top-left origin, to design units (frame = design, bottom-left origin).
    EXPECT_EQ(points[0], Vec2(40, 60));
    EXPECT_EQ(points[1], Vec2(120, 30));
    EXPECT_EQ(points[2], Vec2(80, 60));
    EXPECT_FLOAT_EQ(forces[2], 0.25f);
    EXPECT_EQ(points[4], Vec2(10, 10));
    EXPECT_TRUE(view->getAllTouches().empty());
}

TEST_F(SdlWindowSurfaceTest, InputMethodTextReachesTheReceiverOnlyWhileTheKeyboardIsOpen)
{
    SdlRecordingIME ime;
    ASSERT_TRUE(ime.attachWithIME());
    pushText("x");
    pushEditing("y", 1, 0);
    view->pollEvents();
    EXPECT_TRUE(ime.log.empty());

    view->setIMEKeyboardState(true);
    EXPECT_TRUE(surface->isTextInputEnabled());
    pushEditing("ni", 2, 0);
    pushEditing("\xE4\xBD\xA0\xE5\xA5\xBD", 0, 2);
    pushText("\xE4\xBD\xA0\xE5\xA5\xBD");
    pushEditing("a", 1, 0);
    pushEditing("", 0, 0); // cancelled
    view->pollEvents();
    const std::vector<std::string> expected = {
        "marked:ni@2+0", "marked:\xE4\xBD\xA0\xE5\xA5\xBD@0+2",
        "marked:@0+0",   "insert:\xE4\xBD\xA0\xE5\xA5\xBD",
        "marked:a@1+0",  "marked:@0+0",
    };
    EXPECT_EQ(ime.log, expected);

    view->setIMEKeyboardState(false);
    EXPECT_FALSE(surface->isTextInputEnabled());
    ime.detachWithIME();
}

class SdlNullPartner : public NativeTextInputPartner {
public:
    int getMaxLength() override { return -1; }
    void editBoxEditingDidBegin() override {}
    void editBoxEditingChanged(const std::string& text) override { changes.push_back(text); }
    void editBoxEditingDidEnd(const std::string& text, TextInputEndAction) override { ended = text; }
    void refreshInactiveText() override {}
    std::vector<std::string> changes;
    std::string ended;
};

TEST_F(SdlWindowSurfaceTest, ALongCompositionReachesTheEditBoxWhole)
{
    // SDL sends compositions past 31 bytes only as extended events, and only
    // when asked before its video starts.
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, SDL_FALSE));
    SdlNullPartner partner;
    TextInputViewLinux box(Rect(0, 0, 140, 30), &partner);
    box.setInputMode(6);
    box.openKeyboard();
    ASSERT_TRUE(surface->isTextInputEnabled());
    // Forty CJK characters: 120 bytes.
    std::string forty;
    for (int i = 0; i < 40; ++i)
        forty += "ä¸­";
    test::WindowInput input(surface);
    ASSERT_TRUE(input.composition(forty, 40, 0));
    view->pollEvents();
    EXPECT_EQ(box.getMarkedText(), forty);
    EXPECT_EQ(box.getMarkedCursor(), 40);
    EXPECT_TRUE(partner.changes.empty()) << "a composition is not a change";
    // Ending the editing commits it, still whole.
    box.closeKeyboard();
    EXPECT_EQ(partner.ended, forty);
    EXPECT_FALSE(surface->isTextInputEnabled());
}

TEST_F(SdlWindowSurfaceTest, CandidateWindowRectangleIsGivenInWindowPoints)
{
    surface->setTextInputRect(40, 20, 2, 30);
    int x, y, w, h;
    surface->getTextInputRect(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{40, 20, 2, 30}));
    pushWindowSize(80, 60); // content scale 2
    view->pollEvents();
    surface->setTextInputRect(40, 20, 2, 30);
    surface->getTextInputRect(x, y, w, h);
    EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{20, 10, 1, 15}));
}

TEST_F(SdlWindowSurfaceTest, WindowPointsOverFrameBufferPixelsGiveTheContentScale)
{
    recordTouches();
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);
    EXPECT_FALSE(view->isRetinaDisplay());
    view->setDesignResolutionSize(80, 60, ResolutionPolicy::LETTERBOX);
    // The window now measures 80 x 60 points over its 160 x 120 pixels.
    pushWindowSize(80, 60);
    view->pollEvents();
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 2.0f);
    EXPECT_TRUE(view->isRetinaDisplay());
    EXPECT_FLOAT_EQ(view->getFrameSize().width, 160);
    EXPECT_FLOAT_EQ(view->getFrameSize().height, 120);
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_EQ(link.appliedSizes.back(), Size(80, 60));

    // The mouse at (10, 20) points is at (20, 40) pixels: design (10, 20), top-left origin.
    pushMouseButton(true, 10, 20);
    pushMouseButton(false, 10, 20);
    view->pollEvents();
    ASSERT_EQ(log, (std::vector<std::string>{"B0", "E0"}));
    EXPECT_EQ(points[0], Vec2(10, 20));

    // A 20-point square reads back as 40 x 40 of the 160 x 120 pixels.
    ASSERT_TRUE(view->makeContextCurrent());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    view->setScissorInPoints(10, 10, 20, 20);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::vector<std::uint8_t> pixels = surface->readPixels();
    ASSERT_EQ(pixels.size(), 160u * 120u * 4u);
    int red = 0, left = 160, top = 120;
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x)
            if (pixels[(static_cast<std::size_t>(y) * 160 + x) * 4] == 255) {
                ++red;
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_EQ(red, 40 * 40);
    EXPECT_EQ(left, 20);
    EXPECT_EQ(top, 120 - 60); // rows top to bottom
}

class SdlMultisampledWindowTest : public SdlWindowSurfaceTest {
protected:
    void SetUp() override
    {
        samples = 4;
        SdlWindowSurfaceTest::SetUp();
    }
};

TEST_F(SdlMultisampledWindowTest, EdgePixelsReadBackBlended)
{
    EXPECT_GT(surface->getSamples(), 1);
    ASSERT_TRUE(view->makeContextCurrent());
    ASSERT_TRUE(test::drawSlantedTriangle(160, 120));
    EXPECT_GT(test::blendedEdgePixels(surface->readPixels(), 160, 120), 20);
}

} // namespace
} // namespace e2d
