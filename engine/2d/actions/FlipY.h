#pragma once
// Mirrors a sprite target along its Y axis (or undoes the mirror). A target
// that is not a sprite is left alone with a log line.

#include "2d/actions/ActionInstant.h"

namespace e2d {

class FlipY : public ActionInstant {
public:
    static FlipY* create(bool flip);
    bool initWithFlipY(bool flip);

    FlipY* clone() const override;
    // The opposite flag.
    FlipY* reverse() const override;
    void update(float time) override;

protected:
    FlipY() = default;

    bool _flipY = false;
};

} // namespace e2d
