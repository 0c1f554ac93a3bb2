#pragma once
// Maps a progress value (0 to 1) to a float between a start and an end:
// linear, S-curve or exponential. Progress at or past 1 answers the end.

enum CDInterpolationType { CDInterpolationLinear = 0, CDInterpolationSCurve = 1, CDInterpolationExponential = 2 };

class CDFloatInterpolator {
public:
    CDFloatInterpolator(int interpolationType, float startVal, float endVal);

    float interpolate(float progress) const;

    float start() const { return _start; }
    void setStart(float start) { _start = start; }
    float end() const { return _end; }
    void setEnd(float end) { _end = end; }
    int interpolationType() const { return _interpolationType; }
    void setInterpolationType(int type) { _interpolationType = type; }

private:
    float _start;
    float _end;
    int _interpolationType;
};
