// The layer-based scroll view: offset limits and insets, drags with their
// start threshold, damping and glide, pinch zoom, animated offsets, the
// container's children, and the scissor clipping read back from the frame.

#include "extensions/ExtensionsFixture.h"

#include "2d/layers/LayerColor.h"
#include "extensions/ScrollView.h"
#include "platform/Device.h"

#include <cmath>

namespace e2d {
namespace {

using extension::ScrollView;
using Direction = ScrollView::Direction;

constexpr std::uint32_t kRed = 0xFF0000FFu;
constexpr std::uint32_t kGreen = 0x00FF00FFu;
constexpr std::uint32_t kBlack = 0x000000FFu;

class CountingDelegate : public extension::ScrollViewDelegate {
public:
    void scrollViewDidScroll(ScrollView*) override { ++scrolls; }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
    int scrolls = 0;
    int zooms = 0;
};

class ScrollViewTest : public test::ExtensionsFixture {
protected:
    // A 200 x 200 view at the scene's origin over a 200 x 600 container.
    ScrollView* placeView(Direction direction = Direction::VERTICAL)
    {
        ScrollView* view = ScrollView::create(Size(200, 200));
        EXPECT_NE(view, nullptr);
        view->setContentSize(Size(200, 600));
        view->setDirection(direction);
        view->setDelegate(&delegate);
        scene->addChild(view);
        return view;
    }

    // Finger id at design point (x, y), y up; several fingers at once.
    using Dispatch = void (GLView::*)(int, const intptr_t[], const float[], const float[]);
    void finger(Dispatch dispatch, intptr_t id, float x, float y)
    {
        const float px = x, py = flip(y);
        (view->*dispatch)(1, &id, &px, &py);
    }
    void down(intptr_t id, float x, float y) { finger(&GLView::dispatchTouchesBegan, id, x, y); }
    void move(intptr_t id, float x, float y)
    {
        const float px = x, py = flip(y);
        view->dispatchTouchesMoved(1, &id, &px, &py);
    }
    void up(intptr_t id, float x, float y) { finger(&GLView::dispatchTouchesEnded, id, x, y); }

    // The points a finger must move before a drag starts.
    static float threshold() { return ScrollView::kMoveStartInches * static_cast<float>(Device::getDPI()); }

    ::testing::AssertionResult is(int x, int y, std::uint32_t expected)
    {
        const std::uint32_t actual = colourAt(x, y);
        if (test::GLTestContext::near(actual, expected, 3))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << std::hex << actual;
    }

    CountingDelegate delegate;
};

TEST_F(ScrollViewTest, LimitsAndInsetsFollowTheContainer)
{
    struct Case {
        const char* label;
        Vec2 anchor;
        float scale;
        Vec2 min, max;
    };
    const Case cases[] = {
        {"anchored at its origin", Vec2::ZERO, 1.0f, Vec2(0, -400), Vec2(0, 0)},
        {"centred", Vec2(0.5f, 0.5f), 1.0f, Vec2(100, -100), Vec2(100, 300)},
        {"zoomed twice", Vec2::ZERO, 2.0f, Vec2(-200, -1000), Vec2(0, 0)},
    };
    runScene();
    for (const Case& c : cases) {
        ScrollView* view = placeView();
        view->getContainer()->setAnchorPoint(c.anchor);
        view->getContainer()->setScale(c.scale);
        view->updateInset();
        EXPECT_EQ(view->minContainerOffset(), c.min) << c.label;
        EXPECT_EQ(view->maxContainerOffset(), c.max) << c.label;
        view->setBounceable(false);
        view->setContentOffset(Vec2(-1000, -5000));
        EXPECT_EQ(view->getContentOffset(), c.min) << c.label;
        view->setContentOffset(Vec2(1000, 5000));
        EXPECT_EQ(view->getContentOffset(), c.max) << c.label;
        view->removeFromParent();
    }
    // The rubber band: 0.2 of the view beyond each limit.
    ScrollView* view = placeView();
    EXPECT_EQ(view->getContentSize(), Size(200, 600));
    view->setBounceable(true);
    view->setContentOffset(Vec2(0, 40));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 40)); // bounceable: not clamped
    const int before = delegate.scrolls;
    view->setContentOffset(Vec2(0, -440));
    EXPECT_EQ(delegate.scrolls, before + 1);
}

TEST_F(ScrollViewTest, DragsStartPastTheThresholdAndDampBeyondTheLimits)
{
    struct Move {
        float dy;        // finger move since the last event
        float offsetY;   // container y afterwards
        bool touchMoved; // past the threshold
    };
    struct Case {
        const char* label;
        float startY;
        bool bounceable;
        std::vector<Move> moves;
    };
    const float t = threshold();
    const std::vector<Case> cases = {
        {"short of the threshold never scrolls", -200, true, {{t - 1, -200, false}, {-(t - 1), -200, false}}},
        {"the first accepted move only starts", -200, true, {{t + 1, -200, true}, {30, -170, true}, {-50, -220, true}}},
        {"beyond the top damps each move", -10, true, {{t + 1, -10, true}, {20, 10, true}, {20, 17, true}}},
        {"not bounceable stops at the top", -10, false, {{t + 1, -10, true}, {20, 0, true}, {20, 0, true}}},
    };
    runScene();
    for (const Case& c : cases) {
        ScrollView* view = placeView();
        view->setBounceable(c.bounceable);
        view->setContentOffset(Vec2(0, c.startY));
        float y = 100;
        touchBegan(100, y);
        EXPECT_TRUE(view->isDragging()) << c.label;
        for (const Move& m : c.moves) {
            y += m.dy;
            touchMoved(120, y); // x is ignored: vertical
            EXPECT_NEAR(view->getContentOffset().y, m.offsetY, 1e-3f) << c.label;
            EXPECT_EQ(view->getContentOffset().x, 0.0f) << c.label;
            EXPECT_EQ(view->isTouchMoved(), m.touchMoved) << c.label;
        }
        touchCancelled(120, y);
        EXPECT_FALSE(view->isDragging()) << c.label;
        EXPECT_TRUE(view->getTouches().empty()) << c.label;
        view->removeFromParent();
    }
}

TEST_F(ScrollViewTest, ReleaseGlidesAndSettles)
{
    runScene();
    ScrollView* view = placeView();
    view->setContentOffset(Vec2(0, -300));
    touchBegan(100, 100);
    touchMoved(100, 100 + threshold() + 1); // starts the drag
    touchMoved(100, 100 + threshold() + 5); // the last move: 4 points a frame
    touchEnded(100, 100 + threshold() + 5);
    EXPECT_NEAR(view->getContentOffset().y, -296, 1e-3f);

    step(1, 1.0f / 60); // arms the glide's timer
    const float steps[] = {4.0f, 3.8f, 3.61f};
    float y = -296;
    for (float s : steps) {
        step(1, 1.0f / 60);
        y += s;
        EXPECT_NEAR(view->getContentOffset().y, y, 1e-3f);
    }
    // 4 x 0.95^n falls to 1 point after 28 frames in all: 4 (1 - 0.95^28) / 0.05.
    step(25, 1.0f / 60);
    const float glided = 4.0f * (1.0f - std::pow(0.95f, 28.0f)) / 0.05f;
    EXPECT_NEAR(view->getContentOffset().y, -296 + glided, 1e-2f);
    step(10, 1.0f / 60);
    EXPECT_NEAR(view->getContentOffset().y, -296 + glided, 1e-2f);

    // Dragged past the top: the glide stops at the band and settles back.
    view->setContentOffset(Vec2(0, -5));
    touchBegan(100, 100);
    touchMoved(100, 100 + threshold() + 1);
    touchMoved(100, 140); // to -5 + (40 - t - 1)
    touchMoved(100, 200); // beyond the top: damped
    touchEnded(100, 200);
    EXPECT_GT(view->getContentOffset().y, 0.0f);
    step(1, 1.0f / 60);
    step(60, 1.0f / 60);
    EXPECT_NEAR(view->getContentOffset().y, 0.0f, 1e-3f);
}

TEST_F(ScrollViewTest, PinchZoomKeepsTheMidpointAndItsLimits)
{
    runScene();
    ScrollView* view = placeView(Direction::BOTH);
    view->setMinScale(0.5f);
    view->setMaxScale(2.0f);
    view->setContentOffset(Vec2(-20, -100));
    down(1, 80, 100);
    down(2, 120, 100);
    EXPECT_FALSE(view->isDragging());
    // The content point under the fingers' midpoint.
    const Vec2 midpoint(100, 100);
    const Vec2 content = view->getContainer()->convertToNodeSpace(midpoint);

    struct Case {
        float x;     // the second finger
        float scale; // the finger distance over the first one (40), clamped
    };
    for (const Case& c :
         {Case{160, 2.0f}, Case{140, 1.5f}, Case{120, 1.0f}, Case{100, 0.5f}, Case{90, 0.5f}, Case{200, 2.0f}}) {
        move(2, c.x, 100);
        EXPECT_NEAR(view->getZoomScale(), c.scale, 1e-4f) << c.x;
        EXPECT_LT(view->getContainer()->convertToWorldSpace(content).distance(midpoint), 1e-2f) << c.x;
    }
    EXPECT_EQ(delegate.zooms, 6); // every asked scale differed from the shown one

    // A third finger is taken but does nothing; a fourth is refused.
    down(3, 50, 50);
    down(4, 60, 60);
    EXPECT_EQ(view->getTouches().size(), 3u);
    move(3, 30, 30);
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4f);
    for (intptr_t id : {1, 2, 3, 4})
        up(id, 10, 10);
    EXPECT_TRUE(view->getTouches().empty());
    EXPECT_FALSE(view->isDragging());

    // Outside the view nothing is taken.
    down(5, 230, 230);
    EXPECT_TRUE(view->getTouches().empty());
    up(5, 230, 230);
}

TEST_F(ScrollViewTest, AnimatedOffsetsAndZoom)
{
    runScene();
    ScrollView* view = placeView();
    delegate.scrolls = 0;
    view->setContentOffset(Vec2(0, -300), true);
    step(1, 0.0f);
    for (int i = 0; i < 3; ++i)
        step(1, 0.05f);
    EXPECT_NEAR(view->getContentOffset().y, -300, 1e-3f);
    EXPECT_GE(delegate.scrolls, 3); // every frame while it runs, and at the end
    const int atEnd = delegate.scrolls;
    step(3, 0.05f);
    EXPECT_EQ(delegate.scrolls, atEnd);

    // Stopped half way.
    view->setContentOffsetInDuration(Vec2(0, -100), 1.0f);
    step(1, 0.0f);
    step(1, 0.5f);
    view->stopAnimatedContentOffset();
    const float stoppedAt = view->getContentOffset().y;
    EXPECT_NEAR(stoppedAt, -200, 1e-2f);
    step(5, 0.5f);
    EXPECT_EQ(view->getContentOffset().y, stoppedAt);

    // An animated zoom runs as a tween of "zoomScale".
    view->setMaxScale(3.0f);
    view->setZoomScale(3.0f, true);
    step(1, 0.0f);
    step(2, 0.1f);
    EXPECT_NEAR(view->getZoomScale(), 3.0f, 1e-4f);
    view->setZoomScaleInDuration(2.0f, 0.0f); // no duration: at once
    EXPECT_NEAR(view->getZoomScale(), 2.0f, 1e-4f);
}

TEST_F(ScrollViewTest, ChildrenLiveInTheContainer)
{
    runScene();
    ScrollView* view = placeView();
    Node* a = Node::create();
    Node* b = Node::create();
    view->addChild(a);
    view->addChild(b, 2, 7);
    EXPECT_EQ(a->getParent(), view->getContainer());
    EXPECT_EQ(view->getContainer()->getChildByTag(7), b);
    EXPECT_EQ(view->getChildrenCount(), 1u);
    view->removeChild(a);
    EXPECT_EQ(view->getContainer()->getChildrenCount(), 1u);

    // Removing everything leaves the container detached but usable.
    Node* old = view->getContainer();
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0u);
    EXPECT_EQ(old->getChildrenCount(), 0u);
    view->setContentOffset(Vec2(0, -10));
    EXPECT_EQ(old->getPosition(), Vec2(0, -10));

    Node* replacement = Node::create();
    replacement->setContentSize(Size(400, 400));
    view->setContainer(replacement);
    EXPECT_EQ(view->getContainer(), replacement);
    EXPECT_EQ(replacement->getParent(), view);
    EXPECT_EQ(replacement->getAnchorPoint(), Vec2::ZERO);
    EXPECT_EQ(view->getViewSize(), Size(200, 200));
    EXPECT_EQ(view->getContentSize(), Size(400, 400));
    view->setContainer(nullptr);
    EXPECT_EQ(view->getContainer(), replacement);

    // Visibility of a node in the container at the current offset.
    Node* probe = Node::create();
    probe->setContentSize(Size(10, 10));
    probe->setPosition(Vec2(250, 250));
    view->addChild(probe);
    view->setContentOffset(Vec2(0, 0));
    EXPECT_FALSE(view->isNodeVisible(probe));
    view->setContentOffset(Vec2(-100, -100));
    EXPECT_TRUE(view->isNodeVisible(probe));

    // Touch off forgets the fingers.
    touchBegan(50, 50);
    EXPECT_EQ(view->getTouches().size(), 1u);
    view->setTouchEnabled(false);
    EXPECT_FALSE(view->isTouchEnabled());
    EXPECT_TRUE(view->getTouches().empty());
    EXPECT_FALSE(view->isDragging());
    touchEnded(50, 50);
}

TEST_F(ScrollViewTest, ScissorClipsTheContentToTheView)
{
    runScene();
    ScrollView* view = ScrollView::create(Size(100, 80));
    view->setPosition(Vec2(50, 40));
    LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 256, 256);
    fill->setPosition(Vec2(-50, -40));
    view->addChild(fill);
    LayerColor* mark = LayerColor::create(Color4B(0, 255, 0, 255), 10, 10);
    view->addChild(mark, 1);
    view->setContentSize(Size(300, 300));
    scene->addChild(view);
    runFrames(1);
    EXPECT_TRUE(is(51, 41, kGreen)); // the mark at the container's origin
    EXPECT_TRUE(is(70, 60, kRed));
    EXPECT_TRUE(is(148, 118, kRed));
    EXPECT_TRUE(is(48, 60, kBlack));
    EXPECT_TRUE(is(152, 60, kBlack));
    EXPECT_TRUE(is(90, 38, kBlack));
    EXPECT_TRUE(is(90, 122, kBlack));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // The offset moves the content, not the clip.
    view->setContentOffset(Vec2(30, 20));
    runFrames(1);
    EXPECT_TRUE(is(81, 61, kGreen));
    EXPECT_TRUE(is(51, 41, kRed));
    EXPECT_TRUE(is(48, 60, kBlack));

    // Scaled by its parent, the clip scales too.
    Node* holder = Node::create();
    holder->setScale(2.0f);
    view->retain();
    view->removeFromParent();
    view->setPosition(Vec2(10, 10));
    holder->addChild(view);
    view->release();
    scene->addChild(holder);
    runFrames(1);
    EXPECT_TRUE(is(22, 22, kRed));
    EXPECT_TRUE(is(217, 177, kRed));
    EXPECT_TRUE(is(223, 100, kBlack));
    EXPECT_TRUE(is(100, 183, kBlack));

    // Switched off, the fill covers the window.
    view->setClippingToBounds(false);
    runFrames(1);
    EXPECT_TRUE(is(5, 5, kRed));
}

TEST_F(ScrollViewTest, NestedViewsClipToTheIntersection)
{
    runScene();
    // Outer (20..120, 20..120); the inner view sits at (60, 60) of the outer
    // container and reaches to (220, 220): only (80..120, 80..120) shows.
    ScrollView* outer = ScrollView::create(Size(100, 100));
    outer->setPosition(Vec2(20, 20));
    ScrollView* inner = ScrollView::create(Size(160, 160));
    inner->setPosition(Vec2(60, 60));
    LayerColor* fill = LayerColor::create(Color4B(255, 0, 0, 255), 256, 256);
    fill->setPosition(Vec2(-80, -80));
    inner->addChild(fill);
    outer->addChild(inner);
    scene->addChild(outer);
    runFrames(1);
    EXPECT_TRUE(is(82, 82, kRed));
    EXPECT_TRUE(is(118, 118, kRed));
    EXPECT_TRUE(is(78, 100, kBlack));
    EXPECT_TRUE(is(100, 122, kBlack));
    EXPECT_TRUE(is(150, 150, kBlack));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

    // Moved apart, the inner view shows nothing.
    inner->setPosition(Vec2(150, 150));
    runFrames(1);
    EXPECT_TRUE(is(100, 100, kBlack));
    EXPECT_TRUE(is(200, 200, kBlack));
}

} // namespace
} // namespace e2d
