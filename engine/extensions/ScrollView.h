#pragma once
// A layer of a fixed view size showing a movable, zoomable container node,
// clipped to the view with the GL scissor test. One finger drags the
// container (damped to 0.35 beyond its limits when bounceable, then gliding
// at 0.95 per frame after release and settling back inside); two fingers
// pinch-zoom it around their midpoint. Every offset change and zoom reaches
// the delegate. Drags start only after the finger moved 7/160 inch.
//
// Children added to the view go into the container. The view keeps its own
// reference on the container, so a container removed with all children
// stays valid until another is set. The delegate is not retained. Main
// thread only.

#include "2d/actions/ActionTweenDelegate.h"
#include "2d/layers/Layer.h"
#include "extensions/ScrollViewDelegate.h"
#include "renderer/CustomCommand.h"

#include <vector>

namespace e2d {

class Action;

namespace extension {

class ScrollView : public Layer, public ActionTweenDelegate {
public:
    enum class Direction : int {
        HORIZONTAL = 0,
        VERTICAL = 1,
        BOTH = 2,
    };

    // Rubber band beyond the offset limits, as a share of the view size.
    static constexpr float kInsetRatio = 0.2f;
    // Per-frame decay of the glide after release.
    static constexpr float kDecelerationRate = 0.95f;
    // Damping of a drag beyond the offset limits.
    static constexpr float kBounceDamping = 0.35f;
    // A glide stops below this step, in points.
    static constexpr float kDecelerationStop = 1.0f;
    static constexpr float kAnimationDuration = 0.15f;
    // Distance a finger moves before a drag starts.
    static constexpr float kMoveStartInches = 7.0f / 160.0f;
    static constexpr std::size_t kMaxTouches = 15;

    // A view of 200 x 200 without a container (a layer is made).
    static ScrollView* create();
    // Null when initialisation fails.
    static ScrollView* create(const Size& size, Node* container = nullptr);

    ~ScrollView() override;

    bool init() override;
    // A null container gets a new layer.
    bool initWithViewSize(const Size& size, Node* container = nullptr);

    // Not animated: outside the limits only when bounceable; then the
    // delegate hears of it. Animated: moves there in 0.15 s.
    void setContentOffset(const Vec2& offset, bool animated = false);
    Vec2 getContentOffset();
    void setContentOffsetInDuration(const Vec2& offset, float dt);
    void stopAnimatedContentOffset();

    // Zooms around the fingers' midpoint while pinching, else around the
    // view's centre, keeping that point in place; clamped to [min, max].
    void setZoomScale(float scale);
    void setZoomScale(float scale, bool animated);
    float getZoomScale();
    void setZoomScaleInDuration(float scale, float dt);
    void setMinScale(float minScale) { _minScale = minScale; }
    void setMaxScale(float maxScale) { _maxScale = maxScale; }

    Vec2 minContainerOffset();
    Vec2 maxContainerOffset();
    // The rubber band's limits from the offset limits.
    void updateInset();
    // Whether the node's bounding box meets the visible part of the
    // container.
    bool isNodeVisible(Node* node);
    bool hasVisibleParents() const;
    // The container and its children (the node's own forms stay).
    using Layer::pause;
    using Layer::resume;
    void pause(Ref* sender);
    void resume(Ref* sender);

    // Switching touch off also forgets every finger and the drag.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchListener != nullptr; }
    // Applies to the current listener only.
    void setSwallowTouches(bool swallow);

    bool isDragging() const { return _dragging; }
    bool isTouchMoved() const { return _touchMoved; }
    bool isBounceable() const { return _bounceable; }
    void setBounceable(bool bounceable) { _bounceable = bounceable; }
    const Size& getViewSize() const { return _viewSize; }
    // The view size and the node's own size; the container keeps its size.
    void setViewSize(const Size& size);
    Node* getContainer() { return _container; }
    // Ignored when null. Replaces every child of the view.
    void setContainer(Node* container);
    Direction getDirection() const { return _direction; }
    virtual void setDirection(Direction direction) { _direction = direction; }
    ScrollViewDelegate* getDelegate() { return _delegate; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    bool isClippingToBounds() const { return _clippingToBounds; }
    void setClippingToBounds(bool clipping) { _clippingToBounds = clipping; }
    // The fingers on the view, in the order they came down (held while
    // listed).
    const std::vector<Touch*>& getTouches() const { return _touches; }
    // The view's rectangle in world space (what the scissor clips to).
    Rect getViewRect();

    // Any key: the zoom scale.
    void updateTweenAction(float value, const std::string& key) override;

    // The container's size.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;

    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void removeChild(Node* child, bool cleanup = true) override;

protected:
    ScrollView() = default;

    // Moves the container back inside the offset limits.
    void settleContainer(bool animated);
    // One frame of the glide after release.
    void decelerateStep(float dt);
    void animatedScrollStep(float dt);
    void animatedScrollStopped();
    void forgetTouch(std::vector<Touch*>::iterator it);
    void forgetAllTouches();
    // Dragged distance in inches on the screen.
    static float pointsToInches(float points);
    void onBeforeDraw();
    void onAfterDraw();

    ScrollViewDelegate* _delegate = nullptr;
    Direction _direction = Direction::BOTH;
    bool _dragging = false;
    Node* _container = nullptr;
    bool _touchMoved = false;
    Vec2 _maxInset;
    Vec2 _minInset;
    bool _bounceable = false;
    bool _clippingToBounds = false;
    Vec2 _scrollDistance;
    Vec2 _touchPoint;
    float _touchLength = 0.0f;
    std::vector<Touch*> _touches;
    Size _viewSize;
    float _minScale = 0.0f;
    float _maxScale = 0.0f;
    Rect _parentScissorRect;
    bool _scissorRestored = false;
    CustomCommand _beforeDrawCommand;
    CustomCommand _afterDrawCommand;
    Action* _animatedScroll = nullptr;
};

} // namespace extension
} // namespace e2d
