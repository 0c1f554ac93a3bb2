#pragma once
// Ready-made effect: a glowing ball at the centre of the window.
// Default 350 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleSun : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 350;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSun* create();
    static ParticleSun* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSun() = default;
    ~ParticleSun() override = default;
};

} // namespace e2d
