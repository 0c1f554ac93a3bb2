#pragma once
// Ready-made effect: a bright head trailing towards the upper left.
// Default 150 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleMeteor : public ParticlePresetSystem<ParticleMeteor> {
public:
    static constexpr int kDefaultTotalParticles = 150;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleMeteor() = default;
    ~ParticleMeteor() override = default;
};

} // namespace e2d
