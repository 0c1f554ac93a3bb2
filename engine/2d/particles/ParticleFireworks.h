#pragma once
// Ready-made effect: sparks thrown up that fall back under gravity.
// Default 1500 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleFireworks : public ParticlePresetSystem<ParticleFireworks> {
public:
    static constexpr int kDefaultTotalParticles = 1500;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleFireworks() = default;
    ~ParticleFireworks() override = default;
};

} // namespace e2d
