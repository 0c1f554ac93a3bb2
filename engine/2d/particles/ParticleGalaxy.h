#pragma once
// Ready-made effect: a blue swirl turning around the centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleGalaxy : public ParticlePresetSystem<ParticleGalaxy> {
public:
    static constexpr int kDefaultTotalParticles = 200;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;
};

} // namespace e2d
