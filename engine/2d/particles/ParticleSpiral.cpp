#include "2d/particles/ParticleSpiral.h"

namespace e2d {

const ParticlePreset ParticleSpiral::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(0.0f, 0.0f),                     // gravity
    {-380.0f, 0.0f},                      // radial acceleration
    {45.0f, 0.0f},                        // tangential acceleration
    {150.0f, 0.0f},                       // speed
    {90.0f, 0.0f},                        // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {12.0f, 0.0f},                        // life
    {20.0f, 0.0f},                        // start size
    0.0f,                                 // emission rate (fixed)
    12.0f,                                // emission span (seconds)
    Color4F(0.5f, 0.5f, 0.5f, 1.0f),      // start colour
    Color4F(0.5f, 0.5f, 0.5f, 0.0f),      // start colour variance
    Color4F(0.5f, 0.5f, 0.5f, 1.0f),      // end colour
    Color4F(0.5f, 0.5f, 0.5f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Normal,        // blend
};

} // namespace e2d
