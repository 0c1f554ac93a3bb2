/*
 * Stores keys and turns a time into interpolated values. sample finds the two keys around the
 * time, curvePercent bends the linear fraction between them by the earlier key's curve, and
 * interpolate, which subclasses may override, mixes the values. Beziers are flattened once in
 * setCurve, so sampling only walks a short polyline. Frame indices are not checked, and the search
 * needs ascending times.
 */
#include "editor-support/spine/runtime/animation/CurveTimeline.h"

#include <algorithm>

namespace spine {

namespace {

// One coordinate of a cubic whose end points are 0 and 1; the term for the 0 end drops out.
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
    cx1 = std::clamp(cx1, 0.0f, 1.0f);
    cx2 = std::clamp(cx2, 0.0f, 1.0f);
    // Only the nine inner points are stored, x at even indices and y at odd. For (0.25, 0) and
    // (0.75, 1), i = 5 gives t = 0.5 and the point (0.5, 0.5), kept at indices 8 and 9.
    for (int i = 1; i < kBezierSegments; ++i) {
        const float t = static_cast<float>(i) / kBezierSegments;
        curve.points[2 * (i - 1)] = bezier(cx1, cx2, t);
        curve.points[2 * (i - 1) + 1] = bezier(cy1, cy2, t);
    }
}

float CurveTimeline::curvePercent(int frame, float percent) const
{
    const Curve& curve = _curves[static_cast<std::size_t>(frame)];
    switch (curve.type) {
    case CurveType::Linear:
        return percent;
    case CurveType::Stepped:
        // Zero progress keeps the earlier key's values until the next key's time is reached.
        return 0.0f;
    case CurveType::Bezier:
        break;
    }
    // The polyline segment that spans percent, read straight.
    float x0 = 0.0f, y0 = 0.0f;
    for (int i = 0; i < kBezierSegments - 1; ++i) {
        const float x1 = curve.points[2 * i], y1 = curve.points[2 * i + 1];
        if (x1 >= percent) {
            // Avoids dividing by zero on a segment without width.
            if (x1 <= x0)
                return y1;
            return y0 + (y1 - y0) * (percent - x0) / (x1 - x0);
        }
        x0 = x1;
        y0 = y1;
    }
    if (x0 >= 1.0f)
        return 1.0f;
    // The last segment runs from the ninth stored point to (1,1), which is not in the array.
    return y0 + (1.0f - y0) * (percent - x0) / (1.0f - x0);
}

// out needs room for one key's values and is left untouched when the result is false.
bool CurveTimeline::sample(float time, float* out) const
{
    if (_times.empty() || time < _times.front())
        return false;
    const int n = _valuesPerFrame;
    // The last key's values hold from its time on, so its own curve is never read.
    if (time >= _times.back()) {
        const std::size_t last = _times.size() - 1;
        for (int i = 0; i < n; ++i)
            out[i] = _values[last * static_cast<std::size_t>(n) + static_cast<std::size_t>(i)];
        return true;
    }
    // The key at or before time; the one after it exists since time lies
    // before the last key.
    const auto next = std::upper_bound(_times.begin(), _times.end(), time);
    // Among keys sharing a time the last one wins: with keys at 0, 1, 1 and 2, time 1 gives frame
    // 2, which makes an instant jump possible.
    const int frame = static_cast<int>(next - _times.begin()) - 1;
    const float frameTime = _times[static_cast<std::size_t>(frame)];
    const float span = *next - frameTime;
    const float linear = span > 0.0f ? std::clamp((time - frameTime) / span, 0.0f, 1.0f) : 1.0f;
    const float percent = curvePercent(frame, linear);
    const float* from = &_values[static_cast<std::size_t>(frame * n)];
    const float* to = from + n;
    for (int i = 0; i < n; ++i)
        out[i] = interpolate(from[i], to[i], percent);
    return true;
}

} // namespace spine
