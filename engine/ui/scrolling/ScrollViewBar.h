#pragma once
// The scroll indicator of a ScrollView, one per scrolling axis: a track
// along the view's right edge (vertical) or bottom edge (horizontal), an
// arrow image at each end and a knob that slides along the track with the
// scroll position. The images are built into the program. With auto-hide
// on, the bar shows at its opacity on every scroll and fades out over the
// auto-hide time once no finger is down. Colour and opacity set on the bar
// reach its four sprites. Main thread only.

#include "2d/core/ProtectedNode.h"
#include "ui/scrolling/ScrollView.h"

#include <cstdint>

namespace e2d {

class Sprite;

namespace ui {

class Scale9Sprite;

class ScrollViewBar : public ProtectedNode {
public:
    // The knob's length along the bar, in points.
    static constexpr float kKnobLength = 15.0f;

    // Autoreleased; null when init fails. `direction` is VERTICAL or
    // HORIZONTAL.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);

    ~ScrollViewBar() override;

    bool init() override;
    void onEnter() override;
    void update(float dt) override;
    // The bar's own opacity; it shows at the next scroll.
    std::uint8_t getOpacity() const override { return _opacity; }
    void setOpacity(std::uint8_t opacity) override { _opacity = opacity; }

    // Places the knob for the parent's scroll position and shows the bar;
    // `outOfBoundary` is the parent's current overshoot.
    virtual void updateForScroll(const Vec2& outOfBoundary);

    // (margin from the side, margin at each end) for a vertical bar, the
    // other way round for a horizontal one.
    void setCornerOffset(const Vec2& offset);
    Vec2 getCornerOffset() const;
    // Lays the track and arrows out for a view of `length` points.
    void updateLength(float length);
    float getBarWidth() const;
    void setAutoHide(bool autoHide);
    bool isAutoHide() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }
    // Hides the whole bar while the content fits the view.
    void setShowAsNecessary(bool show) { _showAsNecessary = show; }
    void notifyTouchBegan();
    void notifyTouchEnded();

    ScrollView::Direction getDirection() const { return _direction; }
    Sprite* getKnob() const { return _knob; }
    Scale9Sprite* getTrack() const { return _track; }
    Sprite* getUpperArrow() const { return _upperArrow; }
    Sprite* getLowerArrow() const { return _lowerArrow; }

protected:
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    ScrollView* _parent;
    ScrollView::Direction _direction;
    Sprite* _upperArrow = nullptr;
    Sprite* _lowerArrow = nullptr;
    Sprite* _knob = nullptr;
    Scale9Sprite* _track = nullptr;
    std::uint8_t _opacity = 255;
    float _marginFromBoundary = 5.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    bool _showAsNecessary = false;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace e2d
