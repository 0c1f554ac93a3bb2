#include "2d/particles/ParticleSun.h"

namespace e2d {

const ParticlePreset ParticleSun::kPreset = {
    ParticleSystem::DURATION_INFINITY,           // duration
    Vec2(0.0f, 0.0f),                            // gravity
    {0.0f, 0.0f},                                // radial acceleration
    {0.0f, 0.0f},                                // tangential acceleration
    {20.0f, 5.0f},                               // speed
    {90.0f, 360.0f},                             // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)},        // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)},        // position variance
    {1.0f, 0.5f},                                // life
    {30.0f, 10.0f},                              // start size
    0.0f,                                        // emission rate (fixed)
    1.0f,                                        // emission span (seconds)
    Color4F(0.76f, 0.25f, 0.12f, 1.0f),          // start colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),             // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),             // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),             // end colour variance
    ParticlePreset::Blend::AdditiveUnmultiplied, // blend
};

} // namespace e2d
