#pragma once
// The picture twists around a centre, more the farther a point lies from
// the middle of the grid. The count of waves is the count of twirls.

#include "2d/grid/Grid3DWaveAction.h"

namespace e2d {

class Twirl : public Grid3DWaveAction {
public:
    // Null when the arguments are refused.
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);
    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    void update(float time) override;
    Twirl* clone() const override;

protected:
    Twirl() = default;

    Vec2 _position{};
};

} // namespace e2d
