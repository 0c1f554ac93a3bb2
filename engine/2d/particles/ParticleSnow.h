#pragma once
// Ready-made effect: slow flakes drifting down across the whole width.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleSnow : public ParticlePresetSystem<ParticleSnow> {
public:
    static constexpr int kDefaultTotalParticles = 700;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleSnow() = default;
    ~ParticleSnow() override = default;
};

} // namespace e2d
