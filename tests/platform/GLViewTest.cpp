/*
 * Checks the view's two jobs: fitting a design area onto a surface, and turning raw touch, mouse
 * and key input into events. Sizes go in through FakeSurfaceState and come back as scales, a
 * viewport and the calls recorded by FakePlatformDirector. Input is fed straight to the view's
 * handlers and observed at listeners on the director's dispatcher or at a text input delegate. The
 * view's surface keeps a pointer to the state, so the state has to outlive the view in every test.
 */
#include "FakePlatformDirector.h"
#include "FakeSurface.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/events/EventListenerKeyboard.h"
#include "base/events/EventListenerTouchAllAtOnce.h"
#include "base/events/IMEDelegate.h"
#include "base/events/IMEDispatcher.h"
#include "base/events/Touch.h"
#include "platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace e2d {
namespace {

using test::FakePlatformDirector;
using test::FakeSurface;
using test::FakeSurfaceState;

// A view the caller owns outright: its autorelease is settled in a pool of
// its own, so the caller's release deletes it while `state` still lives.
GLViewImpl* makeView(FakeSurfaceState& state)
{
    AutoreleasePool pool("view");
    GLViewImpl* view = GLViewImpl::createWithSurface("test", std::make_unique<FakeSurface>(&state));
    view->retain();
    return view;
}

// One row: a surface size and policy, then what a 960 by 640 design must turn into. Scales are
// pixels per design unit, the design size is the one left after the policy has adjusted it, and
// the viewport is in pixels.
struct PolicyCase {
    float screenW, screenH;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    float designW, designH;
    Rect viewport;
};

// On 1136 by 640 the two ratios are 1136 / 960 = 1.1833 and 640 / 640 = 1. STRETCH uses both as
// they are. CROP takes the larger for both axes, so the viewport is 757.33 high and starts at (640
// - 757.33) / 2 = -58.67. LETTERBOX takes the smaller, which leaves 960 pixels of width centred at
// (1136 - 960) / 2 = 88.
TEST(GLViewTest, ResolutionPoliciesForTwoSurfaceSizes)
{
    // The MATCH policies keep one design side and recompute the other. MATCH_HEIGHT on 480 by 800
    // has scale 1.25, so the width becomes 480 / 1.25 = 384. MATCH_WIDTH on 1136 by 640 gives 640
    // / 1.1833 = 540.8, rounded up to 541, and that rounding makes the viewport 640.18 high with a
    // slightly negative origin. UNSET expects the same numbers as STRETCH.
    const PolicyCase cases[] = {
        {1136, 640, ResolutionPolicy::STRETCH, 1.1833333f, 1.0f, 960, 640, {0, 0, 1136, 640}},
        {1136, 640, ResolutionPolicy::CROP, 1.1833333f, 1.1833333f, 960, 640, {0, -58.666656f, 1136, 757.3333f}},
        {1136, 640, ResolutionPolicy::LETTERBOX, 1.0f, 1.0f, 960, 640, {88, 0, 960, 640}},
        {1136, 640, ResolutionPolicy::MATCH_HEIGHT, 1.0f, 1.0f, 1136, 640, {0, 0, 1136, 640}},
        {1136,
         640,
         ResolutionPolicy::MATCH_WIDTH,
         1.1833333f,
         1.1833333f,
         960,
         541,
         {0, -0.09164429f, 1136, 640.1833f}},
        {1136, 640, ResolutionPolicy::UNSET, 1.1833333f, 1.0f, 960, 640, {0, 0, 1136, 640}},
        // A portrait surface narrower than the design.
        {480, 800, ResolutionPolicy::STRETCH, 0.5f, 1.25f, 960, 640, {0, 0, 480, 800}},
        {480, 800, ResolutionPolicy::CROP, 1.25f, 1.25f, 960, 640, {-360, 0, 1200, 800}},
        {480, 800, ResolutionPolicy::LETTERBOX, 0.5f, 0.5f, 960, 640, {0, 240, 480, 320}},
        {480, 800, ResolutionPolicy::MATCH_HEIGHT, 1.25f, 1.25f, 384, 640, {0, 0, 480, 800}},
        {480, 800, ResolutionPolicy::MATCH_WIDTH, 0.5f, 0.5f, 960, 1600, {0, 0, 480, 800}},
        {480, 800, ResolutionPolicy::UNSET, 0.5f, 1.25f, 960, 640, {0, 0, 480, 800}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenW << "x" << c.screenH << " policy " << static_cast<int>(c.policy));
        FakePlatformDirector link;
        FakeSurfaceState state;
        state.width = static_cast<int>(c.screenW);
        state.height = static_cast<int>(c.screenH);
        GLViewImpl* view = makeView(state);
        view->setDesignResolutionSize(960, 640, c.policy);
        EXPECT_FLOAT_EQ(view->getScaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(view->getScaleY(), c.scaleY);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, c.designW);
        EXPECT_FLOAT_EQ(view->getDesignResolutionSize().height, c.designH);
        EXPECT_NEAR(view->getViewPortRect().origin.x, c.viewport.origin.x, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().origin.y, c.viewport.origin.y, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().size.width, c.viewport.size.width, 1e-3);
        EXPECT_NEAR(view->getViewPortRect().size.height, c.viewport.size.height, 1e-3);
        // The director is told once per call, and gets the adjusted design size rather than the
        // 960 passed in.
        ASSERT_EQ(link.appliedSizes.size(), 1u);
        EXPECT_FLOAT_EQ(link.appliedSizes[0].width, c.designW);
        // Only CROP shows less than the design area.
        bool crop = c.policy == ResolutionPolicy::CROP;
        // On the 480 by 800 surface, CROP at scale 1.25 shows 480 / 1.25 = 384 of the 960 design
        // units across. The other policies must match the design size exactly, with no rounding
        // left over.
        Size visible = view->getVisibleSize();
        EXPECT_EQ(crop, !(visible.width == c.designW && visible.height == c.designH));
        view->release();
    }
}

TEST(GLViewTest, DesignResolutionEdgeCases)
{
    FakePlatformDirector link;
    FakeSurfaceState state;
    GLViewImpl* view = makeView(state);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::LETTERBOX);
    // A zero side is refused as a whole: the policy stays LETTERBOX, and the director hears of no
    // new size, as the count of one further down confirms.
    view->setDesignResolutionSize(0, 640, ResolutionPolicy::CROP);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::LETTERBOX);
    // A new frame size keeps the design size and re-applies nothing.
    view->setFrameSize(2048, 1536);
    EXPECT_FLOAT_EQ(view->getDesignResolutionSize().width, 960);
    EXPECT_EQ(link.appliedSizes.size(), 1u);
    // Viewport in points lands in pixels through scale and origin (88, 0).
    view->setFrameSize(1136, 640);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::LETTERBOX);
    // The scale is 1 at this size, so x becomes 10 * 1 + 88 = 98 and y stays 20, while width and
    // height are scaled but not shifted.
    view->setViewPortInPoints(10, 20, 100, 50);
    EXPECT_FLOAT_EQ(link.viewport[0], 98);
    EXPECT_FLOAT_EQ(link.viewport[1], 20);
    EXPECT_FLOAT_EQ(link.viewport[2], 100);
    EXPECT_FLOAT_EQ(link.viewport[3], 50);
    view->release();
}

// Turns touch events into short text. The letterboxed 1136 by 640 surface has scale 1 and origin
// (88, 0), so a surface x of 100 is a design x of 12.
class TouchTest : public testing::Test {
protected:
    void SetUp() override
    {
        state.width = 1136;
        state.height = 640;
        view = makeView(state);
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::LETTERBOX);
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Two lambdas deep: the outer one fixes the phase letter, the inner one is the handler the
        // listener stores. Both hold the fixture's this pointer.
        auto record = [this](const char* phase) {
            return [this, phase](const std::vector<Touch*>& touches, Event*) {
                for (Touch* t : touches)
                    log.push_back(std::string(phase) + std::to_string(t->getID()));
                batches.push_back(touches.size());
            };
        };
        listener->onTouchesBegan = record("B");
        listener->onTouchesMoved = record("M");
        listener->onTouchesEnded = record("E");
        listener->onTouchesCancelled = record("C");
        link.dispatcher->addEventListenerWithFixedPriority(listener, 1);
    }
    void TearDown() override
    {
        // The touch slots are static and shared by all views. A finger left down here would keep
        // its slot, and the next test would not start at ID 0.
        GLView::resetTouches();
        view->release();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }

    FakePlatformDirector link;
    FakeSurfaceState state;
    GLViewImpl* view = nullptr;
    // One entry per touch: the phase letter and then the touch's ID, such as "B4".
    std::vector<std::string> log;
    // One entry per event, which tells fifteen touches in one event from fifteen events of one
    // touch.
    std::vector<std::size_t> batches;
};

TEST_F(TouchTest, FifteenSlotsThenTheSixteenthIsIgnored)
{
    intptr_t ids[16];
    float xs[16], ys[16];
    for (int i = 0; i < 16; ++i) {
        ids[i] = 1000 + i;
        // Finger i lands on design x i, since 88 is the letterbox origin. The fourth finger, at
        // 91, is therefore expected at 3.
        xs[i] = 88.0f + i;
        ys[i] = 10.0f;
    }
    view->dispatchTouchesBegan(16, ids, xs, ys);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], 15u);
    // A touch's ID is its slot, 0 to 14, and not the platform's own id, which runs from 1000 here.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(log[i], "B" + std::to_string(i));
    auto all = view->getAllTouches();
    ASSERT_EQ(all.size(), 15u);
    // Design units: the letterbox origin (88, 0) is taken off.
    EXPECT_FLOAT_EQ(all[3]->getLocationInView().x, 3.0f);

    // The ignored sixteenth finger moves and lifts without any event.
    log.clear();
    view->dispatchTouchesMoved(1, &ids[15], &xs[15], &ys[15]);
    view->dispatchTouchesEnded(1, &ids[15], &xs[15], &ys[15]);
    EXPECT_TRUE(log.empty());

    // Slot 4 frees; the next new finger takes it.
    view->dispatchTouchesEnded(1, &ids[4], &xs[4], &ys[4]);
    // An id not seen before still becomes touch 4, because a new finger takes the lowest free slot
    // and the other fourteen are still held.
    intptr_t fresh = 5000;
    view->dispatchTouchesBegan(1, &fresh, xs, ys);
    EXPECT_EQ(log, (std::vector<std::string>{"E4", "B4"}));
}

// The first 7 takes slot 0, so the second is a finger already down and is dropped, position and
// all. Cancelling frees the slot just as ending does.
TEST_F(TouchTest, DuplicateIdsInOneCallBeginOnce)
{
    intptr_t ids[2] = {7, 7};
    float xs[2] = {100, 200}, ys[2] = {100, 200};
    view->dispatchTouchesBegan(2, ids, xs, ys);
    EXPECT_EQ(log, (std::vector<std::string>{"B0"}));
    view->dispatchTouchesCancelled(1, ids, xs, ys);
    EXPECT_EQ(log.back(), "C0");
    EXPECT_TRUE(view->getAllTouches().empty());
}

// Three of the nine calls leave an entry: the first left press, the move to 120 while it is held,
// and the left release. A right button held down does not turn moves into touches.
TEST_F(TouchTest, OnlyTheLeftMouseButtonActsAsOneFinger)
{
    view->onCursorMoved(100, 100); // no button: nothing
    view->onMouseButton(1, true, 100, 100);
    view->onCursorMoved(110, 100); // the right button is no finger
    view->onMouseButton(0, true, 100, 100);
    view->onMouseButton(0, true, 100, 100); // a second press changes nothing
    view->onCursorMoved(120, 100);
    view->onMouseButton(0, false, 120, 100);
    view->onMouseButton(1, false, 120, 100);
    view->onMouseButton(7, true, 120, 100); // no such button
    EXPECT_EQ(log, (std::vector<std::string>{"B0", "M0", "E0"}));
}

TEST(GLViewTest, ContentScaleFactorSetsBothScales)
{
    FakePlatformDirector link;
    FakeSurfaceState state;
    GLViewImpl* view = makeView(state);
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::LETTERBOX);
    EXPECT_TRUE(view->setContentScaleFactor(2.0f));
    EXPECT_FLOAT_EQ(view->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(view->getScaleY(), 2.0f);
    // The surface's own scale (pixels per window point) stays.
    EXPECT_FLOAT_EQ(view->getContentScaleFactor(), 1.0f);
    // A design resolution applied again computes them anew.
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::LETTERBOX);
    // Back to the computed 1.0: a factor set by hand lasts until the next design resolution is
    // applied.
    EXPECT_FLOAT_EQ(view->getScaleX(), 1.0f);
    view->release();
}

// Agrees to every attach and detach, so the tests depend on what the dispatcher delivers and not
// on a refusal.
class RecordingIME : public IMEDelegate {
public:
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    // Uses the given length rather than a terminator, so a character of several bytes arrives
    // whole.
    void insertText(const char* text, std::size_t len) override { typed.append(text, len); }
    void deleteBackward() override { ++deletes; }
    std::string typed;
    int deletes = 0;
};

TEST(GLViewInputTest, TextAndKeysReachTheTextInputDispatcher)
{
    FakePlatformDirector link;
    FakeSurfaceState state;
    GLViewImpl* view = makeView(state);
    RecordingIME ime;
    ASSERT_TRUE(ime.attachWithIME());
    int keyEvents = 0;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [&](EventKeyboard::KeyCode, Event*) { ++keyEvents; };
    link.dispatcher->addEventListenerWithFixedPriority(keys, 1);

    // The delegate is already attached, so it is the closed keyboard alone that stops this
    // character.
    view->onCharacter('x'); // keyboard closed: dropped
    view->setIMEKeyboardState(true);
    EXPECT_TRUE(state.textInput);
    view->onCharacter('a');
    // 0x4E2D encodes as the bytes E4 B8 AD, which the expected text below spells out.
    view->onCharacter(0x4E2D); // a CJK character, three UTF-8 bytes
    view->onCharacter(0xD800); // a lone surrogate is not text
    view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_BACKSPACE), true);
    // Both Enter keys are turned into a typed newline, hence the two at the end of the expected
    // text. Backspace goes to deleteBackward instead.
    view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_ENTER), true);
    view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_KP_ENTER), true);
    // A letter's key is heard by the listeners only; its text comes as typed text.
    view->onKey(static_cast<int>(EventKeyboard::KeyCode::KEY_A), true);
    EXPECT_EQ(ime.typed, "a\xE4\xB8\xAD\n\n");
    EXPECT_EQ(ime.deletes, 1);
    // Backspace, the two Enters and A. Keys that edit text still reach the listeners, while
    // characters raise no key event.
    EXPECT_EQ(keyEvents, 4);
    // The delegate is a local, so it leaves the dispatcher before it goes out of scope.
    ime.detachWithIME();
    view->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
}

} // namespace
} // namespace e2d
