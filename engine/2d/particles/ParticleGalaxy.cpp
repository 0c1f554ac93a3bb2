#include "2d/particles/ParticleGalaxy.h"

namespace e2d {

const ParticlePreset ParticleGalaxy::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(0.0f, 0.0f),                     // gravity
    {-80.0f, 0.0f},                       // radial acceleration
    {80.0f, 0.0f},                        // tangential acceleration
    {60.0f, 10.0f},                       // speed
    {90.0f, 360.0f},                      // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {4.0f, 1.0f},                         // life
    {37.0f, 10.0f},                       // start size
    0.0f,                                 // emission rate (fixed)
    4.0f,                                 // emission span (seconds)
    Color4F(0.12f, 0.25f, 0.76f, 1.0f),   // start colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),      // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Additive,      // blend
};

} // namespace e2d
