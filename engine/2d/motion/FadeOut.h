#pragma once
// Fades the target to opacity 0; reversed, it is a FadeIn linked back to it
// (see LinkedFade).

#include "2d/motion/LinkedFade.h"

namespace e2d {

class FadeIn;

class FadeOut : public LinkedFade<FadeOut, FadeIn, 0> {
    friend LinkedFade;
    FadeOut() = default;
};

} // namespace e2d
