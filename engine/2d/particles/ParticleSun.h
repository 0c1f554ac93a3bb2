#pragma once
// Ready-made effect: a glowing ball at the centre of the window.
// Default 350 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleSun : public ParticlePresetSystem<ParticleSun> {
public:
    static constexpr int kDefaultTotalParticles = 350;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleSun() = default;
    ~ParticleSun() override = default;
};

} // namespace e2d
