#pragma once
// Ready-made effect: slow flakes drifting down across the whole width.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleSnow : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 700;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSnow* create();
    static ParticleSnow* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSnow() = default;
    ~ParticleSnow() override = default;
};

} // namespace e2d
