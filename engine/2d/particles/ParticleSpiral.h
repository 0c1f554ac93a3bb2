#pragma once
// Ready-made effect: particles wound into a tight spiral.
// Default 500 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleSpiral : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 500;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSpiral* create();
    static ParticleSpiral* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleSpiral() = default;
    ~ParticleSpiral() override = default;
};

} // namespace e2d
