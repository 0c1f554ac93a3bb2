#pragma once
// Fades the target to opacity 0; reversed, it is a FadeIn linked back to it
// (see LinkedFade).

#include "2d/motion/LinkedFade.h"

namespace e2d {

class FadeOut : public LinkedFade {
public:
    static FadeOut* create(float duration);

    // A copy starts unlinked: the link belongs to the run that made it.
    FadeOut* clone() const override { return create(_duration); }
    FadeTo* reverse() const override;

protected:
    FadeOut() = default;
};

} // namespace e2d
