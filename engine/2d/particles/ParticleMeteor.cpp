#include "2d/particles/ParticleMeteor.h"

namespace e2d {

const ParticlePreset ParticleMeteor::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(-200.0f, 200.0f),                // gravity
    {0.0f, 0.0f},                         // radial acceleration
    {0.0f, 0.0f},                         // tangential acceleration
    {15.0f, 5.0f},                        // speed
    {90.0f, 360.0f},                      // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {2.0f, 1.0f},                         // life
    {60.0f, 10.0f},                       // start size
    0.0f,                                 // emission rate (fixed)
    2.0f,                                 // emission span (seconds)
    Color4F(0.2f, 0.4f, 0.7f, 1.0f),      // start colour
    Color4F(0.0f, 0.0f, 0.2f, 0.1f),      // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),      // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Additive,      // blend
};

} // namespace e2d
