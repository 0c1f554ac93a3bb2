/*
 * Computes an eased value between two stored floats by turning progress into a fraction of their
 * difference. It keeps no running state, so calls may come in any order, and the ends or the curve
 * may change between them.
 */
#include "audio/CDFloatInterpolator.h"

#include <cmath>

CDFloatInterpolator::CDFloatInterpolator(int interpolationType, float startVal, float endVal)
    : _start(startVal), _end(endVal), _interpolationType(interpolationType)
{
}

float CDFloatInterpolator::interpolate(float t) const
{
    if (t >= 1.0f)
        return _end;
    const float delta = _end - _start;
    switch (_interpolationType) {
    case CDInterpolationLinear:
        return _start + delta * t;
    case CDInterpolationSCurve: {
        const double s = (3.0 - 2.0 * double(t)) * double(t) * double(t);
        return _start + delta * float(s);
    }
    // A rising curve starts slowly and a falling one drops quickly: at t = 0.5 a rise has covered
    // about 0.030 of the way, a fall about 0.969. Zero is special when rising because 2^-10 -
    // 0.001 is slightly negative and would undershoot the start.
    case CDInterpolationExponential:
        if (_end > _start) {
            const float a = t == 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)) - 0.001f;
            return _start + delta * a;
        }
        return _start + delta * (1.0f - std::pow(2.0f, -10.0f * t));
    default:
        return 0.0f;
    }
}
