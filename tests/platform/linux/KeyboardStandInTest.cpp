/*
 * Drives a view on a fake surface through the showing, hiding and moving of a keyboard that exists
 * only as numbers. The fixture puts the surface size into a shared state, builds the view over it
 * and sets the design resolution; a listener records the notifications the view posts. The tests
 * then compare their order, frames and durations, the conversion to design units, and the offset
 * of the view. A view from makeView() comes retained, so each test releases it before TearDown
 * clears the pool.
 */
#include "../FakePlatformDirector.h"
#include "../FakeSurface.h"

#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "base/events/IMEDelegate.h"
#include "platform/linux/GLViewImpl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace e2d {
namespace {

using test::FakePlatformDirector;
using test::FakeSurface;
using test::FakeSurfaceState;

// Hears every keyboard notification; attaching is not needed for them.
class KeyboardListener : public IMEDelegate {
public:
    // Holds a copy of the info, because the frames are compared after the call that posted them
    // has returned.
    struct Heard {
        std::string what;
        IMEKeyboardNotificationInfo info;
    };
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { heard.push_back({"will-show", info}); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { heard.push_back({"did-show", info}); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { heard.push_back({"will-hide", info}); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { heard.push_back({"did-hide", info}); }
    std::vector<Heard> heard;
};

class KeyboardStandInTest : public testing::Test {
protected:
    // The size is stored in the state before the surface and view are made, so they find it from
    // the start. The caller owns one reference and must release() it.
    GLViewImpl* makeView(int width, int height, float designW, float designH, ResolutionPolicy policy)
    {
        state.width = width;
        state.height = height;
        GLViewImpl* view = GLViewImpl::createWithSurface("keyboard", std::make_unique<FakeSurface>(&state));
        view->retain();
        view->setDesignResolutionSize(designW, designH, policy);
        return view;
    }
    // Runs before the fixture's members are destroyed, so a view still held by the pool goes while
    // the state its surface points to exists.
    void TearDown() override { PoolManager::getInstance()->getCurrentPool()->clear(); }

    FakePlatformDirector link;
    FakeSurfaceState state;
};

// Compares field by field with float tolerance, so a failure names the field that differs. The
// failure is reported at a line in here, which is why callers set a trace first.
void expectRect(const Rect& actual, const Rect& expected)
{
    EXPECT_FLOAT_EQ(actual.origin.x, expected.origin.x);
    EXPECT_FLOAT_EQ(actual.origin.y, expected.origin.y);
    EXPECT_FLOAT_EQ(actual.size.width, expected.size.width);
    EXPECT_FLOAT_EQ(actual.size.height, expected.size.height);
}

TEST_F(KeyboardStandInTest, OpeningAndClosingPostTheNotificationsOncePerChange)
{
    // Letterbox 1136x640 over 960x640: scale 1, viewport origin y 0, so the
    // frames are only flipped. The keyboard covers the bottom 256 pixels.
    GLViewImpl* view = makeView(1136, 640, 960, 640, ResolutionPolicy::LETTERBOX);
    KeyboardListener listener;
    // Design units count y upwards: the hidden keyboard lies just under the screen, from -256 to
    // 0, and the shown one covers 0 to 256.
    const Rect below(0, -256, 1136, 256), up(0, 0, 1136, 256);

    enum Step { OPEN, CLOSE, OTHER_FIELD };
    // The steps run in order on one view, each starting from the state the one before left, so
    // moving or removing a row changes what later rows should hear.
    struct Case {
        Step step;
        std::vector<std::string> heard;
        bool shownAfter;
    } cases[] = {
        {OTHER_FIELD, {}, false}, // nothing shown yet: nothing to post again
        {CLOSE, {}, false},
        {OPEN, {"will-show", "did-show"}, true},
        {OPEN, {}, true}, // already up: heard once, not twice
        {OTHER_FIELD, {"will-show"}, true},
        {CLOSE, {"will-hide", "did-hide"}, false},
        {CLOSE, {}, false},
        {OPEN, {"will-show", "did-show"}, true},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "step " << i);
        // Dropping the earlier notifications leaves only those of this step to compare.
        listener.heard.clear();
        if (c.step == OPEN)
            view->setIMEKeyboardState(true);
        else if (c.step == CLOSE)
            view->setIMEKeyboardState(false);
        else
            view->doAnimationWhenAnotherEditBeClicked();
        std::vector<std::string> names;
        for (const auto& h : listener.heard) {
            names.push_back(h.what);
            EXPECT_FLOAT_EQ(h.info.duration, KeyboardStandIn::kAnimationSeconds);
            bool showing = h.what == "will-show" || h.what == "did-show";
            // Showing runs from below to up and hiding runs the other way. The lone will-show for
            // another field carries the same two frames as a real opening.
            expectRect(h.info.begin, showing ? below : up);
            expectRect(h.info.end, showing ? up : below);
        }
        EXPECT_EQ(names, c.heard);
        EXPECT_EQ(view->isKeyboardShown(), c.shownAfter);
        // Here y counts from the top: the keyboard's 256 pixels plus 12 make 268, and 640 - 268
        // puts the caret at 372, as a line of no height across the full width.
        if (c.shownAfter) {
            // The caret is reported a small font's height above the keyboard.
            expectRect(view->getCaretRect(), Rect(0, 640 - (256 + 12), 1136, 0));
        } else {
            // With the keyboard down there is no caret position to report.
            expectRect(view->getCaretRect(), Rect::ZERO);
        }
    }
    view->release();
}

TEST_F(KeyboardStandInTest, FramesBecomeDesignUnitsWithTheOriginAtTheBottomLeft)
{
    struct Case {
        const char* name;
        int width, height;
        float designW, designH;
        ResolutionPolicy policy;
        Rect begin, end; // design units
    } cases[] = {
        // Scale 2, viewport origin y 0: flipped, then halved.
        {"stretch", 800, 600, 400, 300, ResolutionPolicy::STRETCH, {0, 225, 100, 25}, {0, 0, 100, 50}},
        // Scale 2, viewport origin y -20: the begin frame drops 20 pixels and
        // both frames grow 20 pixels taller before the halving.
        {"crop", 800, 600, 400, 320, ResolutionPolicy::CROP, {0, 215, 100, 35}, {0, 0, 100, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GLViewImpl* view = makeView(c.width, c.height, c.designW, c.designH, c.policy);
        // The begin frame ends at 100 + 50 = 150 from the top, so 450 from the bottom. Stretch
        // halves that to 225; crop takes 20 off first, giving 430 / 2 = 215, and its height
        // becomes (50 + 20) / 2 = 35. The end frame touches the bottom edge, and its origin stays
        // at 0 in both cases.
        IMEKeyboardNotificationInfo info =
            view->getKeyboard().toDesignUnits(Rect(0, 100, 200, 50), Rect(0, 500, 200, 100), 0.5);
        expectRect(info.begin, c.begin);
        expectRect(info.end, c.end);
        EXPECT_FLOAT_EQ(info.duration, 0.5f);
        view->release();
    }
}

TEST_F(KeyboardStandInTest, MovingTheViewForTheKeyboard)
{
    // Scale Y 2: design units become twice as many view points.
    GLViewImpl* view = makeView(800, 600, 400, 300, ResolutionPolicy::STRETCH);
    // Negative and NaN distances give no offset. The -5 row follows an offset of 60, so it also
    // shows that the old offset is reset and not kept.
    struct Case {
        float distance;
        float offset;
    } cases[] = {{30, 60}, {-5, 0}, {12.5f, 25}, {0, 0}, {std::nanf(""), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        view->doAnimationWhenKeyboardMove(0.3f, c.distance);
        EXPECT_FLOAT_EQ(view->getKeyboardViewOffset(), c.offset);
    }
    // The last call had a NaN distance, yet the duration is still the one passed in.
    EXPECT_FLOAT_EQ(view->getKeyboard().getLastMoveDuration(), 0.3f);
    view->release();
}

} // namespace
} // namespace e2d
