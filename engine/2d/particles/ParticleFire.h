#pragma once
// Ready-made effect: flames rising from the bottom of the window.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleFire : public ParticlePresetSystem<ParticleFire> {
public:
    static constexpr int kDefaultTotalParticles = 250;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleFire() = default;
    ~ParticleFire() override = default;
};

} // namespace e2d
