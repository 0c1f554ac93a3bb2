#include "2d/particles/ParticleExplosion.h"

namespace e2d {

const ParticlePreset ParticleExplosion::kPreset = {
    0.1f,                                 // duration
    Vec2(0.0f, 0.0f),                     // gravity
    {0.0f, 0.0f},                         // radial acceleration
    {0.0f, 0.0f},                         // tangential acceleration
    {70.0f, 40.0f},                       // speed
    {90.0f, 360.0f},                      // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {5.0f, 2.0f},                         // life
    {15.0f, 10.0f},                       // start size
    0.0f,                                 // emission rate (fixed)
    0.1f,                                 // emission span (seconds)
    Color4F(0.7f, 0.1f, 0.2f, 1.0f),      // start colour
    Color4F(0.5f, 0.5f, 0.5f, 0.0f),      // start colour variance
    Color4F(0.5f, 0.5f, 0.5f, 0.0f),      // end colour
    Color4F(0.5f, 0.5f, 0.5f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Normal,        // blend
};

} // namespace e2d
