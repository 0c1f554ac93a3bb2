#pragma once
// Ready-made effect: a bright head trailing towards the upper left.
// Default 150 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleMeteor : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 150;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleMeteor* create();
    static ParticleMeteor* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleMeteor() = default;
    ~ParticleMeteor() override = default;
};

} // namespace e2d
