// The values of the eleven ready-made effects, side by side. The fields are
// those of ParticlePreset, in its order.

#include "2d/particles/ParticlePreset.h"

#include "2d/particles/ParticleExplosion.h"
#include "2d/particles/ParticleFire.h"
#include "2d/particles/ParticleFireworks.h"
#include "2d/particles/ParticleFlower.h"
#include "2d/particles/ParticleGalaxy.h"
#include "2d/particles/ParticleMeteor.h"
#include "2d/particles/ParticleRain.h"
#include "2d/particles/ParticleSmoke.h"
#include "2d/particles/ParticleSnow.h"
#include "2d/particles/ParticleSpiral.h"
#include "2d/particles/ParticleSun.h"

namespace e2d {

// ParticleExplosion: one burst in every direction that stops emitting by itself.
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

// ParticleFire: flames rising from the bottom of the window.
const ParticlePreset ParticleFire::kPreset = {
    ParticleSystem::DURATION_INFINITY,      // duration
    Vec2(0.0f, 0.0f),                       // gravity
    {0.0f, 0.0f},                           // radial acceleration
    {0.0f, 0.0f},                           // tangential acceleration
    {60.0f, 20.0f},                         // speed
    {90.0f, 10.0f},                         // angle
    {Vec2(0.5f, 0.0f), Vec2(0.0f, 60.0f)},  // position
    {Vec2(0.0f, 0.0f), Vec2(40.0f, 20.0f)}, // position variance
    {3.0f, 0.25f},                          // life
    {54.0f, 10.0f},                         // start size
    0.0f,                                   // emission rate (fixed)
    3.0f,                                   // emission span (seconds)
    Color4F(0.76f, 0.25f, 0.12f, 1.0f),     // start colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),        // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),        // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),        // end colour variance
    ParticlePreset::Blend::Additive,        // blend
};

// ParticleFireworks: sparks thrown up that fall back under gravity.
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

// ParticleFlower: petals of many colours curling outwards.
const ParticlePreset ParticleFlower::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(0.0f, 0.0f),                     // gravity
    {-60.0f, 0.0f},                       // radial acceleration
    {15.0f, 0.0f},                        // tangential acceleration
    {80.0f, 10.0f},                       // speed
    {90.0f, 360.0f},                      // angle
    {Vec2(0.5f, 0.5f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.0f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {4.0f, 1.0f},                         // life
    {30.0f, 10.0f},                       // start size
    0.0f,                                 // emission rate (fixed)
    4.0f,                                 // emission span (seconds)
    Color4F(0.5f, 0.5f, 0.5f, 1.0f),      // start colour
    Color4F(0.5f, 0.5f, 0.5f, 0.5f),      // start colour variance
    Color4F(0.0f, 0.0f, 0.0f, 1.0f),      // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Additive,      // blend
};

// ParticleGalaxy: a blue swirl turning around the centre.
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

// ParticleMeteor: a bright head trailing towards the upper left.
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

// ParticleRain: fast small drops falling across the whole width.
const ParticlePreset ParticleRain::kPreset = {
    ParticleSystem::DURATION_INFINITY,    // duration
    Vec2(10.0f, -10.0f),                  // gravity
    {0.0f, 1.0f},                         // radial acceleration
    {0.0f, 1.0f},                         // tangential acceleration
    {130.0f, 30.0f},                      // speed
    {-90.0f, 5.0f},                       // angle
    {Vec2(0.5f, 1.0f), Vec2(0.0f, 0.0f)}, // position
    {Vec2(0.5f, 0.0f), Vec2(0.0f, 0.0f)}, // position variance
    {4.5f, 0.0f},                         // life
    {4.0f, 2.0f},                         // start size
    20.0f,                                // emission rate (fixed)
    0.0f,                                 // emission span (seconds)
    Color4F(0.7f, 0.8f, 1.0f, 1.0f),      // start colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // start colour variance
    Color4F(0.7f, 0.8f, 1.0f, 0.5f),      // end colour
    Color4F(0.0f, 0.0f, 0.0f, 0.0f),      // end colour variance
    ParticlePreset::Blend::Normal,        // blend
};

// ParticleSmoke: grey puffs rising from the bottom centre.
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

// ParticleSnow: slow flakes drifting down across the whole width.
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

// ParticleSpiral: particles wound into a tight spiral.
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

// ParticleSun: a glowing ball at the centre of the window.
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
