#pragma once
// Keys of a fixed number of float values, with a curve from each key to the
// next: linear, stepped (hold until the next key) or a cubic Bezier through
// (0,0), (cx1,cy1), (cx2,cy2), (1,1). A Bezier is not solved exactly: as the
// editor shows it, it is the polyline through its points at ten even steps
// of the curve's parameter.

#include "editor-support/spine/runtime/animation/Timeline.h"

namespace spine {

class CurveTimeline : public Timeline {
public:
    CurveTimeline(int valuesPerFrame, int frameCount);

    int getFrameCount() const { return static_cast<int>(_times.size()); }
    float getFirstTime() const { return _times.empty() ? 0.0f : _times.front(); }
    float keyTime(int frame) const { return _times[static_cast<std::size_t>(frame)]; }
    float getDuration() const override { return _times.empty() ? 0.0f : _times.back(); }

    // Keys are set in time order, each at a time no earlier than the one
    // before.
    void setFrame(int frame, float time, const float* values);
    void setLinear(int frame);
    void setStepped(int frame);
    // cx1 and cx2 are held to 0..1 so the curve moves forward in time.
    void setCurve(int frame, float cx1, float cy1, float cx2, float cy2);

protected:
    // The values at time: false before the first key.
    bool sample(float time, float* out) const;
    // How the values of one key move toward the next (rotation overrides it
    // to take the short way round).
    virtual float interpolate(float from, float to, float percent) const { return from + (to - from) * percent; }

private:
    enum class CurveType : unsigned char { Linear, Stepped, Bezier };
    static constexpr int kBezierSegments = 10;
    struct Curve {
        CurveType type = CurveType::Linear;
        // The inner points of the polyline, x then y, at parameters 0.1 to
        // 0.9; it starts at (0,0) and ends at (1,1).
        float points[2 * (kBezierSegments - 1)] = {};
    };

    float curvePercent(int frame, float percent) const;

    int _valuesPerFrame;
    std::vector<float> _times;
    std::vector<float> _values;
    std::vector<Curve> _curves;
};

} // namespace spine
