#pragma once
// Ready-made effect: fast small drops falling across the whole width.
// Default 1000 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePresetSystem.h"

namespace e2d {

class ParticleRain : public ParticlePresetSystem<ParticleRain> {
public:
    static constexpr int kDefaultTotalParticles = 1000;
    static const ParticlePreset kPreset;

protected:
    friend ParticlePresetSystem;
    ParticleRain() = default;
    ~ParticleRain() override = default;
};

} // namespace e2d
