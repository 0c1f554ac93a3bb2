#pragma once
// Ready-made effect: petals of many colours curling outwards.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleFlower : public ParticlePresetSystem<ParticleFlower> {
public:
    static constexpr int kDefaultTotalParticles = 250;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleFlower() = default;
    ~ParticleFlower() override = default;
};

} // namespace e2d
