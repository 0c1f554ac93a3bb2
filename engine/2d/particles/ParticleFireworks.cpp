#include "2d/particles/ParticleFireworks.h"

namespace e2d {

const ParticlePreset ParticleFireworks::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(0.0f, -90.0f),                   // gravity
    {0.0f, 0.0f},                         // radial acceleration
    {0.0f, 0.0f},                         // tangential acceleration
    {180.0f, 50.0f},                      // speed
    {90.0f, 20.0f},                       // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {3.5f, 1.0f},                         // life
    {8.0f, 2.0f},                         // start size
    0.0f,                                 // emission rate (fixed)
    3.5f,                                 // emission span (seconds)
    Color4F(0.5f, 0.5f, 0.5f, 1.0f),      // start colour
    Color4F(0.5f, 0.5f, 0.5f, 0.1f),      // start colour variance
    Color4F(0.1f, 0.1f, 0.1f, 0.2f),      // end colour
    Color4F(0.1f, 0.1f, 0.1f, 0.2f),      // end colour variance
    ParticlePreset::Blend::Normal,        // blend
};

} // namespace e2d
