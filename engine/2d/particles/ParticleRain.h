#pragma once
// Ready-made effect: fast small drops falling across the whole width.
// Default 1000 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleRain : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 1000;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleRain* create();
    static ParticleRain* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleRain() = default;
    ~ParticleRain() override = default;
};

} // namespace e2d
