#pragma once
// A minus and a plus button that lower or raise a value by a step. Holding a
// side repeats the step on the scheduler: ticks every 0.15 s after a 0.45 s
// delay, acting on every third tick at first and on every tick from the
// twelfth on. The release inside adds one more step. Sends VALUE_CHANGED.
// Main thread only.

#include "extensions/Control.h"

namespace e2d {

class Label;
class Sprite;

namespace extension {

class ControlStepper : public Control {
public:
    enum class Part : int {
        MINUS = 0,
        PLUS = 1,
        NONE = 2,
    };

    static constexpr float kRepeatInterval = 0.15f;
    static constexpr float kRepeatDelay = kRepeatInterval * 3;
    // Ticks before every tick steps.
    static constexpr int kSlowTicks = 12;

    // Null when a sprite is missing or initialisation fails.
    static ControlStepper* create(Sprite* minusSprite, Sprite* plusSprite);

    ~ControlStepper() override;

    bool initWithMinusSpriteAndPlusSprite(Sprite* minusSprite, Sprite* plusSprite);

    // With wrapping a value beyond one end jumps to the other end.
    virtual void setWraps(bool wraps);
    virtual void setMinimumValue(double minimumValue);
    virtual void setMaximumValue(double maximumValue);
    virtual void setValue(double value);
    virtual double getValue() const { return _value; }
    virtual void setStepValue(double stepValue) { _stepValue = stepValue; }
    virtual void setValueWithSendingEvent(double value, bool send);
    // Whether auto-repeat steps send VALUE_CHANGED.
    virtual bool isContinuous() const { return _continuous; }
    virtual Sprite* getMinusSprite() const { return _minusSprite; }
    virtual void setMinusSprite(Sprite* sprite);
    virtual Sprite* getPlusSprite() const { return _plusSprite; }
    virtual void setPlusSprite(Sprite* sprite);
    virtual Label* getMinusLabel() const { return _minusLabel; }
    virtual void setMinusLabel(Label* label);
    virtual Label* getPlusLabel() const { return _plusLabel; }
    virtual void setPlusLabel(Label* label);

    bool isWraps() const { return _wraps; }
    bool isAutorepeat() const { return _autorepeat; }
    double getMinimumValue() const { return _minimumValue; }
    double getMaximumValue() const { return _maximumValue; }
    double getStepValue() const { return _stepValue; }
    Part getTouchedPart() const { return _touchedPart; }

    void startAutorepeat();
    void stopAutorepeat();
    // Selects the part under a location in node space (none when it cannot
    // step further) and tints it.
    void updateLayoutUsingTouchLocation(const Vec2& location);

    // The auto-repeat tick.
    void update(float dt) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;

protected:
    ControlStepper() = default;

    double _value = 0.0;
    bool _continuous = false;
    bool _autorepeat = false;
    bool _wraps = false;
    double _minimumValue = 0.0;
    double _maximumValue = 0.0;
    double _stepValue = 0.0;
    bool _touchInsideFlag = false;
    Part _touchedPart = Part::NONE;
    int _autorepeatCount = 0;
    Sprite* _minusSprite = nullptr;
    Sprite* _plusSprite = nullptr;
    Label* _minusLabel = nullptr;
    Label* _plusLabel = nullptr;
};

} // namespace extension
} // namespace e2d
