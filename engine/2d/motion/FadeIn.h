#pragma once
// Fades the target to opacity 255; reversed, it is a FadeOut linked back to it
// (see LinkedFade).

#include "2d/motion/LinkedFade.h"

namespace e2d {

class FadeIn : public LinkedFade {
public:
    static FadeIn* create(float duration);

    // A copy starts unlinked: the link belongs to the run that made it.
    FadeIn* clone() const override { return create(_duration); }
    FadeTo* reverse() const override;

protected:
    FadeIn() = default;
};

} // namespace e2d
