#pragma once
// Ready-made effect: one burst in every direction that stops emitting by itself.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleExplosion : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 700;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleExplosion* create();
    static ParticleExplosion* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleExplosion() = default;
    ~ParticleExplosion() override = default;
};

} // namespace e2d
