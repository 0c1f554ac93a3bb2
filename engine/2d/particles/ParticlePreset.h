#pragma once
// The values that make one of the ready-made effects (ParticleFire …
// ParticleRain): every one is a gravity-mode system whose end size follows
// its start size and whose image is the shared soft disc. Each effect class
// holds one preset as its kPreset; ParticleSystem::applyPreset sets it.

#include "math/Color4F.h"
#include "math/Vec2.h"

namespace e2d {

struct ParticlePreset {
    // A value and the variance around it.
    struct Spread {
        float value;
        float variance;
    };
    // A point given relative to the window: fraction of the window's size
    // plus an offset in points.
    struct WindowPoint {
        Vec2 fraction;
        Vec2 offset;
    };
    // Additive blending is chosen after the image, so the colours take the
    // image's premultiplied alpha into account, except with
    // AdditiveUnmultiplied, chosen before the image.
    enum class Blend { Normal, Additive, AdditiveUnmultiplied };

    float duration; // ParticleSystem::DURATION_INFINITY for ever
    Vec2 gravity;
    Spread radialAccel;
    Spread tangentialAccel;
    Spread speed;
    Spread angle;
    WindowPoint position;
    WindowPoint positionVariance;
    Spread life;
    Spread startSize;
    // Particles a second: the fixed rate when above 0, else the total count
    // over emissionSpan seconds.
    float emissionRate;
    float emissionSpan;
    Color4F startColor;
    Color4F startColorVariance;
    Color4F endColor;
    Color4F endColorVariance;
    Blend blend;
};

} // namespace e2d
