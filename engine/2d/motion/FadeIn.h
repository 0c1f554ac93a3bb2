#pragma once
// Fades the target to opacity 255; reversed, it is a FadeOut linked back to it
// (see LinkedFade).

#include "2d/motion/LinkedFade.h"

namespace e2d {

class FadeOut;

class FadeIn : public LinkedFade<FadeIn, FadeOut, 255> {
    friend LinkedFade;
    FadeIn() = default;
};

} // namespace e2d
