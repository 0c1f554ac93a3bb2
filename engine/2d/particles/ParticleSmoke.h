#pragma once
// Ready-made effect: grey puffs rising from the bottom centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleSmoke : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 200;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSmoke* create();
    static ParticleSmoke* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSmoke() = default;
    ~ParticleSmoke() override = default;
};

} // namespace e2d
