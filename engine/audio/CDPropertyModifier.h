#pragma once
// Drives one property of a target from a start value to an end value as a
// caller reports progress (modify with 0 to 1). Subclasses name the target
// and the property; at progress 1 the end value is set and, when asked, the
// target is stopped. Main thread only.

#include "audio/CDFloatInterpolator.h"

#include <memory>
#include <utility>

class CDPropertyModifier {
public:
    CDPropertyModifier(int interpolationType, float startVal, float endVal);
    virtual ~CDPropertyModifier() = default;

    void modify(float t);

    float startValue() const { return _startValue; }
    void setStartValue(float startValue);
    float endValue() const { return _endValue; }
    void setEndValue(float endValue);
    int interpolationType() const { return _interpolator.interpolationType(); }
    void setInterpolationType(int type) { _interpolator.setInterpolationType(type); }
    bool stopTargetWhenComplete() const { return _stopTargetWhenComplete; }
    void setStopTargetWhenComplete(bool stop) { _stopTargetWhenComplete = stop; }

protected:
    virtual void _setTargetProperty(float /*value*/) {}
    virtual float _getTargetProperty() { return 0.0f; }
    virtual void _stopTarget() {}

private:
    CDFloatInterpolator _interpolator;
    float _startValue;
    float _endValue;
    bool _stopTargetWhenComplete = false;
};

// The modifiers of one property of a shared target (kept alive while the
// modifier lives): Set and Get are the target's setter and getter of the
// property, Stop its stop action. Without a target nothing is driven and
// the property reads 0.
template <class Target, auto Set, auto Get, auto Stop> class CDTargetModifier : public CDPropertyModifier {
public:
    CDTargetModifier(std::shared_ptr<Target> target, int interpolationType, float startVal, float endVal)
        : CDPropertyModifier(interpolationType, startVal, endVal), _target(std::move(target))
    {
    }

protected:
    void _setTargetProperty(float value) override
    {
        if (_target)
            ((*_target).*Set)(value);
    }
    float _getTargetProperty() override { return _target ? ((*_target).*Get)() : 0.0f; }
    void _stopTarget() override
    {
        if (_target)
            ((*_target).*Stop)();
    }

private:
    std::shared_ptr<Target> _target;
};
