#pragma once
// A dial: dragging around the centre turns the value, a whole turn covering
// the range; a progress timer and a rotated thumb show it. Touches are taken
// inside the inscribed circle only. Sends VALUE_CHANGED on every setValue.
// Main thread only.

#include "extensions/Control.h"

#include <string>

namespace e2d {

class ProgressTimer;
class Sprite;

namespace extension {

class ControlPotentiometer : public Control {
public:
    // Null when a file does not load or initialisation fails.
    static ControlPotentiometer* create(const std::string& backgroundFile, const std::string& progressFile,
                                        const std::string& thumbFile);

    ~ControlPotentiometer() override;

    bool initWithTrackSprite_ProgressTimer_ThumbSprite(Sprite* trackSprite, ProgressTimer* progressTimer,
                                                       Sprite* thumbSprite);

    // Clamped to [minimum, maximum]; moves the progress and the thumb.
    void setValue(float value);
    float getValue() const { return _value; }
    // A minimum at or above the maximum moves the maximum to one above it;
    // then the value goes to the maximum.
    void setMinimumValue(float minimumValue);
    float getMinimumValue() const { return _minimumValue; }
    // A maximum at or below the minimum moves the minimum to one below it;
    // then the value goes to the minimum.
    void setMaximumValue(float maximumValue);
    float getMaximumValue() const { return _maximumValue; }

    virtual Sprite* getThumbSprite() const { return _thumbSprite; }
    virtual void setThumbSprite(Sprite* sprite);
    virtual ProgressTimer* getProgressTimer() const { return _progressTimer; }
    virtual void setProgressTimer(ProgressTimer* progressTimer);
    virtual const Vec2& getPreviousLocation() const { return _previousLocation; }
    virtual void setPreviousLocation(const Vec2& location) { _previousLocation = location; }

    // Euclidean distance.
    static float distanceBetweenPointAndPoint(const Vec2& a, const Vec2& b);
    // The angle from line b1→b2 to line a1→a2 in degrees, measured from the
    // y axis (clockwise positive).
    static float angleInDegreesBetweenLineFromPoint_toPoint_toLineFromPoint_toPoint(const Vec2& beginLineA,
                                                                                    const Vec2& endLineA,
                                                                                    const Vec2& beginLineB,
                                                                                    const Vec2& endLineB);

    void potentiometerBegan(const Vec2& location);
    void potentiometerMoved(const Vec2& location);
    void potentiometerEnded(const Vec2& location);

    void setEnabled(bool enabled) override;
    // Inside the circle inscribed in the content size, around the progress
    // timer's position.
    bool isTouchInside(Touch* touch) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

protected:
    ControlPotentiometer() = default;

    float _value = 0.0f;
    float _minimumValue = 0.0f;
    float _maximumValue = 0.0f;
    Sprite* _thumbSprite = nullptr;
    ProgressTimer* _progressTimer = nullptr;
    Vec2 _previousLocation;
};

} // namespace extension
} // namespace e2d
