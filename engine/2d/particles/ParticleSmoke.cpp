#include "2d/particles/ParticleSmoke.h"

namespace e2d {

const ParticlePreset ParticleSmoke::kPreset = {
    ParticleSystem::DURATION_INFINITY,     // duration
    Vec2(0.0f, 0.0f),                      // gravity
    {0.0f, 0.0f},                          // radial acceleration
    {0.0f, 0.0f},                          // tangential acceleration
    {25.0f, 10.0f},                        // speed
    {90.0f, 5.0f},                         // angle
    {Vec2(0.5f, 0.0f), Vec2(0.0f, 0.0f)},  // position
    {Vec2(0.0f, 0.0f), Vec2(20.0f, 0.0f)}, // position variance
    {4.0f, 1.0f},                          // life
    {60.0f, 10.0f},                        // start size
    0.0f,                                  // emission rate (fixed)
    4.0f,                                  // emission span (seconds)
    Color4F(0.8f, 0.8f, 0.8f, 1.0f),       // start colour
    Color4F(0.02f, 0.02f, 0.02f, 0.0f),    // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),       // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),       // end colour variance
    ParticlePreset::Blend::Normal,         // blend
};

} // namespace e2d
