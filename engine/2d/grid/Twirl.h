#pragma once
// The picture twists around a centre, more the farther a point lies from
// the middle of the grid.

#include "2d/grid/Grid3DAction.h"

namespace e2d {

class Twirl : public Grid3DAction {
public:
    // Null when the arguments are refused.
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);
    float getAmplitude() const { return _amplitude; }
    void setAmplitude(float amplitude) { _amplitude = amplitude; }
    float getAmplitudeRate() override { return _amplitudeRate; }
    void setAmplitudeRate(float amplitudeRate) override { _amplitudeRate = amplitudeRate; }
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Twirl* clone() const override;

protected:
    Twirl() = default;
    Vec2 _position{};
    unsigned int _twirls{};
    float _amplitude{};
    float _amplitudeRate = 1.0f;
};

} // namespace e2d
