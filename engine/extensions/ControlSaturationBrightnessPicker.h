#pragma once
// The saturation-brightness square of the colour picker: a hue-tinted
// background with overlay and shadow, and a marker that follows a touch.
// The marker stays inside the circle around the square's images; saturation
// grows to the left and brightness upwards across the value box. The four
// images are sprite frames placed into the target node given at
// initialisation, not into the picker. Sends VALUE_CHANGED while dragged.
// Main thread only.

#include "extensions/Control.h"
#include "extensions/ControlSupport.h"

namespace e2d {

class Sprite;

namespace extension {

class ControlSaturationBrightnessPicker : public Control {
public:
    // Offset of the value box from the start position on both axes.
    static constexpr int kBoxPosition = 35;

    // Null when a sprite frame is missing or initialisation fails.
    static ControlSaturationBrightnessPicker* create(Node* target, const Vec2& pos);

    ~ControlSaturationBrightnessPicker() override;

    virtual float getSaturation() const { return _saturation; }
    virtual float getBrightness() const { return _brightness; }
    virtual Sprite* getBackground() const { return _background; }
    virtual Sprite* getOverlay() const { return _overlay; }
    virtual Sprite* getShadow() const { return _shadow; }
    virtual Sprite* getSlider() const { return _slider; }
    virtual const Vec2& getStartPos() const { return _startPos; }
    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    // Tints the background with the pure hue.
    virtual void updateWithHSV(const HsvColour& hsv);
    // Puts the marker where the saturation and brightness lie.
    virtual void updateDraggerWithHSV(const HsvColour& hsv);

    int getBoxSize() const { return _boxSize; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    ControlSaturationBrightnessPicker() = default;

    // Places the marker (kept on the circle) and reads saturation and
    // brightness from it, clamped to the value box.
    void updateSliderPosition(Vec2 location);
    // Within the circle: moves the marker there and sends VALUE_CHANGED.
    bool checkSliderPosition(const Vec2& location);
    Vec2 circleCentre() const;
    float circleRadius() const;

    float _saturation = 0.0f;
    float _brightness = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _overlay = nullptr;
    Sprite* _shadow = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
    int _boxPos = 0;
    int _boxSize = 0;
};

} // namespace extension
} // namespace e2d
