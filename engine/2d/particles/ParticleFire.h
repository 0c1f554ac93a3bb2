#pragma once
// Ready-made effect: flames rising from the bottom of the window.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleFire : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 250;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFire* create();
    static ParticleFire* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFire() = default;
    ~ParticleFire() override = default;
};

} // namespace e2d
