#include "2d/particles/ParticleSnow.h"

namespace e2d {

const ParticlePreset ParticleSnow::kPreset = {
    ParticleSystem::DURATION_INFINITY,     // duration
    Vec2(0.0f, -1.0f),                     // gravity
    {0.0f, 1.0f},                          // radial acceleration
    {0.0f, 1.0f},                          // tangential acceleration
    {5.0f, 1.0f},                          // speed
    {-90.0f, 5.0f},                        // angle
    {Vec2(0.5f, 1.0f), Vec2(0.0f, 10.0f)}, // position
    {Vec2(0.5f, 0.0f), Vec2(0.0f, 0.0f)},  // position variance
    {45.0f, 15.0f},                        // life
    {10.0f, 5.0f},                         // start size
    10.0f,                                 // emission rate (fixed)
    0.0f,                                  // emission span (seconds)
    Color4F(1.0f, 1.0f, 1.0f, 1.0f),       // start colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),       // start colour variance
    Color4F(1.0f, 1.0f, 1.0f, 0.0f),       // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),       // end colour variance
    ParticlePreset::Blend::Normal,         // blend
};

} // namespace e2d
