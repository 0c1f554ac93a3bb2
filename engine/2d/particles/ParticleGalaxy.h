#pragma once
// Ready-made effect: a blue swirl turning around the centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleGalaxy : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 200;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleGalaxy* create();
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;
};

} // namespace e2d
