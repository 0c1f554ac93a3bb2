#pragma once
// Ready-made effect: particles wound into a tight spiral.
// Default 500 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleSpiral : public ParticlePresetSystem<ParticleSpiral> {
public:
    static constexpr int kDefaultTotalParticles = 500;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleSpiral() = default;
    ~ParticleSpiral() override = default;
};

} // namespace e2d
