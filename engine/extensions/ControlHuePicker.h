#pragma once
// The hue ring of the colour picker: a ring image and a small slider sprite
// that follows a touch around the ring and gives the hue in degrees. Both
// images are sprite frames ("huePickerBackground.png", "colourPicker.png")
// placed into the target node given at initialisation, not into the picker.
// Sends VALUE_CHANGED when a touch on the ring sets the hue. Main thread only.

#include "extensions/Control.h"

namespace e2d {

class Sprite;

namespace extension {

class ControlHuePicker : public Control {
public:
    // Null when a sprite frame is missing or initialisation fails.
    static ControlHuePicker* create(Node* target, const Vec2& pos);

    ~ControlHuePicker() override;

    virtual bool initWithTargetAndPos(Node* target, const Vec2& pos);
    virtual float getHue() const { return _hue; }
    // Degrees; the percentage follows.
    virtual void setHue(float hueValue);
    virtual float getHuePercentage() const { return _huePercentage; }
    // 0 … 1 for a whole turn (not clamped); moves the slider round the ring.
    virtual void setHuePercentage(float hueValueInPercent);
    virtual Sprite* getBackground() const { return _background; }
    virtual void setBackground(Sprite* sprite);
    virtual Sprite* getSlider() const { return _slider; }
    virtual void setSlider(Sprite* sprite);
    virtual const Vec2& getStartPos() const { return _startPos; }

    void setEnabled(bool enabled) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;

protected:
    ControlHuePicker() = default;

    // Sets the hue from a location on the ring (node space); false off the
    // ring.
    bool checkSliderPosition(const Vec2& location);

    float _hue = 0.0f;
    float _huePercentage = 0.0f;
    Sprite* _background = nullptr;
    Sprite* _slider = nullptr;
    Vec2 _startPos;
};

} // namespace extension
} // namespace e2d
