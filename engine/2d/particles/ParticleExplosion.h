#pragma once
// Ready-made effect: one burst in every direction that stops emitting by itself.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleExplosion : public ParticlePresetSystem<ParticleExplosion> {
public:
    static constexpr int kDefaultTotalParticles = 700;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleExplosion() = default;
    ~ParticleExplosion() override = default;
};

} // namespace e2d
