/*
 * Turns each progress report into one write through the subclass hooks. The start and end are held
 * both here and in the interpolator, so the setters must update both.
 */
#include "audio/CDPropertyModifier.h"

CDPropertyModifier::CDPropertyModifier(int interpolationType, float startVal, float endVal)
    : _interpolator(interpolationType, startVal, endVal), _startValue(startVal), _endValue(endVal)
{
}

void CDPropertyModifier::modify(float t)
{
    if (t < 1.0f) {
        _setTargetProperty(_interpolator.interpolate(t));
        return;
    }
    // The end value is written before the stop, so the target already holds it when it stops.
    _setTargetProperty(_endValue);
    if (_stopTargetWhenComplete)
        _stopTarget();
}

void CDPropertyModifier::setStartValue(float startValue)
{
    _startValue = startValue;
    _interpolator.setStart(startValue);
}

void CDPropertyModifier::setEndValue(float endValue)
{
    _endValue = endValue;
    _interpolator.setEnd(endValue);
}
