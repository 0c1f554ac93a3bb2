#pragma once
// Ready-made effect: grey puffs rising from the bottom centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleSmoke : public ParticlePresetSystem<ParticleSmoke> {
public:
    static constexpr int kDefaultTotalParticles = 200;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleSmoke() = default;
    ~ParticleSmoke() override = default;
};

} // namespace e2d
