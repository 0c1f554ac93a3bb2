/*
 * Stores keys of several floats each and works out the values at a given time. sample finds the
 * two keys around the time, curvePercent bends the linear progress between them by the earlier
 * key's curve, and interpolate mixes each value by the result. Times must ascend, because the
 * search is a bisection.
 */
#include "editor-support/spine/runtime/CurveTimeline.h"

#include <algorithm>

namespace spine {

namespace {

// One coordinate of a cubic curve with its ends fixed at 0 and 1, so the first term drops out. p1
// = 0, p2 = 1 and t = 0.5 give 0.375 + 0.125 = 0.5.
float bezier(float p1, float p2, float t)
{
    const float u = 1.0f - t;
    return 3.0f * u * u * t * p1 + 3.0f * u * t * t * p2 + t * t * t;
}

} // namespace

CurveTimeline::CurveTimeline(int valuesPerFrame, int frameCount)
    : _valuesPerFrame(valuesPerFrame), _times(static_cast<std::size_t>(frameCount)),
      _values(static_cast<std::size_t>(frameCount * valuesPerFrame)), _curves(static_cast<std::size_t>(frameCount))
{
}

void CurveTimeline::setFrame(int frame, float time, const float* values)
{
    _times[static_cast<std::size_t>(frame)] = time;
    // Keys lie end to end: with 4 values per frame, frame 2 fills places 8 to 11.
    std::copy(values, values + _valuesPerFrame, _values.begin() + frame * _valuesPerFrame);
}

void CurveTimeline::setLinear(int frame)
{
    _curves[static_cast<std::size_t>(frame)] = Curve();
}

void CurveTimeline::setStepped(int frame)
{
    _curves[static_cast<std::size_t>(frame)].type = CurveType::Stepped;
}

void CurveTimeline::setCurve(int frame, float cx1, float cy1, float cx2, float cy2)
{
    Curve& curve = _curves[static_cast<std::size_t>(frame)];
    curve.type = CurveType::Bezier;
    // x must stay within 0 to 1 or the search in curvePercent would no longer have a rising x(t).
    // y is left free, so a curve may overshoot its keys.
    curve.cx1 = std::clamp(cx1, 0.0f, 1.0f);
    curve.cy1 = cy1;
    curve.cx2 = std::clamp(cx2, 0.0f, 1.0f);
    curve.cy2 = cy2;
}

float CurveTimeline::curvePercent(int frame, float percent) const
{
    const Curve& curve = _curves[static_cast<std::size_t>(frame)];
    switch (curve.type) {
    case CurveType::Linear:
        return percent;
    case CurveType::Stepped:
        return 0.0f;
    case CurveType::Bezier:
        break;
    }
    // x(t) rises monotonically from 0 to 1: find the t whose x is percent,
    // then read y there.
    float low = 0.0f, high = 1.0f;
    // Each pass halves the range, so 24 passes bring t to within about 2^-24, near the limit of a
    // float.
    for (int i = 0; i < 24; ++i) {
        const float mid = (low + high) * 0.5f;
        if (bezier(curve.cx1, curve.cx2, mid) < percent)
            low = mid;
        else
            high = mid;
    }
    return bezier(curve.cy1, curve.cy2, (low + high) * 0.5f);
}

// Returns false with out unwritten before the first key or when there are no keys.
bool CurveTimeline::sample(float time, float* out) const
{
    if (_times.empty() || time < _times.front())
        return false;
    const int n = _valuesPerFrame;
    // The last key holds from its time on, so its own curve is not read.
    if (time >= _times.back()) {
        const std::size_t last = _times.size() - 1;
        for (int i = 0; i < n; ++i)
            out[i] = _values[last * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
        return true;
    }
    // The key at or before time; the one after it exists since time lies
    // before the last key.
    const auto next = std::upper_bound(_times.begin(), _times.end(), time);
    const int frame = static_cast<int>(next - _times.begin()) - 1;
    const float frameTime = _times[static_cast<std::size_t>(frame)];
    const float span = *next - frameTime;
    // Keys at 1 and 3 with time 1.5 give 0.5 / 2 = 0.25.
    const float linear = span > 0.0f ? std::clamp((time - frameTime) / span, 0.0f, 1.0f) : 1.0f;
    const float percent = curvePercent(frame, linear);
    const float* from = &_values[static_cast<std::size_t>(frame * n)];
    const float* to = from + n;
    for (int i = 0; i < n; ++i)
        out[i] = interpolate(from[i], to[i], percent);
    return true;
}

} // namespace spine
