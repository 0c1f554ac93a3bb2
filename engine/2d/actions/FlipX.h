#pragma once
// Mirrors a sprite target along its X axis (or undoes the mirror). A target
// that is not a sprite is left alone with a log line.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class FlipX : public ActionInstant {
public:
    static FlipX* create(bool flip);
    bool initWithFlipX(bool flip);

    FlipX* clone() const override;
    // The opposite flag.
    FlipX* reverse() const override;
    void update(float time) override;

protected:
    FlipX() = default;

    bool _flipX = false;
};

} // namespace e2d
