#pragma once
// A horizontal value control: a touch's x along the background maps to a
// value between the minimum and the maximum, shown by a thumb and a progress
// bar. Touches reach only the allowed range; setValue accepts the whole
// range. Sends VALUE_CHANGED on every setValue, changed or not. Main thread
// only.

#include "extensions/Control.h"

#include <string>

namespace e2d {

class Sprite;

namespace extension {

class ControlSlider : public Control {
public:
    // Each is null when a sprite is missing or initialisation fails.
    static ControlSlider* create(const std::string& bgFile, const std::string& progressFile,
                                 const std::string& thumbFile);
    static ControlSlider* create(const std::string& bgFile, const std::string& progressFile,
                                 const std::string& thumbFile, const std::string& selectedThumbSpriteFile);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    static ControlSlider* create(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);

    ~ControlSlider() override;

    // The selected thumb is a grey copy of the thumb.
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite);
    virtual bool initWithSprites(Sprite* backgroundSprite, Sprite* progressSprite, Sprite* thumbSprite,
                                 Sprite* selectedThumbSprite);
    // Sets the maximum allowed value too; a maximum at or below the minimum
    // moves the minimum to one below it.
    virtual void setMaximumValue(float maximumValue);
    // Clamped to [minimum, maximum].
    virtual void setValue(float value);
    // Sets the minimum allowed value too; a minimum at or above the maximum
    // moves the maximum to one above it.
    virtual void setMinimumValue(float minimumValue);
    virtual float getValue() const { return _value; }
    virtual float getMinimumValue() const { return _minimumValue; }
    virtual float getMaximumValue() const { return _maximumValue; }
    virtual float getMinimumAllowedValue() const { return _minimumAllowedValue; }
    virtual void setMinimumAllowedValue(float value) { _minimumAllowedValue = value; }
    virtual float getMaximumAllowedValue() const { return _maximumAllowedValue; }
    virtual void setMaximumAllowedValue(float value) { _maximumAllowedValue = value; }
    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual Sprite* getSelectedThumbSprite() const { return _selectedThumbSprite; }
    virtual void setSelectedThumbSprite(Sprite* sprite);
    virtual Sprite* getProgressSprite() const { return _progressSprite; }
    virtual void setProgressSprite(Sprite* sprite);
    virtual Sprite* getBackgroundSprite() const { return _backgroundSprite; }
    virtual void setBackgroundSprite(Sprite* sprite);

    // The touch in node space, x clamped to the background's width.
    Vec2 locationFromTouch(Touch* touch);

    void setEnabled(bool enabled) override;
    // The bounding box widened by the thumb's width, half on each side.
    bool isTouchInside(Touch* touch) override;
    // Moves the thumbs and cuts the progress bar to the value.
    void needsLayout() override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

protected:
    ControlSlider() = default;

    float valueForLocation(const Vec2& location) const;
    void sliderBegan(const Vec2& location);
    void sliderMoved(const Vec2& location);
    void sliderEnded(const Vec2& location);

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    float _minimumAllowedValue = 0.0f;
    float _maximumAllowedValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    Sprite* _selectedThumbSprite = nullptr;
    Sprite* _progressSprite = nullptr;
    Sprite* _backgroundSprite = nullptr;
};

} // namespace extension
} // namespace e2d
