#pragma once
// Puts the target at a position.

#include "2d/actions/ActionInstant.h"
#include "math/Vec2.h"

namespace e2d {

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    bool initWithPosition(const Vec2& position);

    Place* clone() const override;
    // A placement is its own reverse.
    Place* reverse() const override;
    void update(float time) override;

protected:
    Place() = default;

    Vec2 _position;
};

} // namespace e2d
