#pragma once
// Ready-made effect: sparks thrown up that fall back under gravity.
// Default 1500 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleFireworks : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 1500;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFireworks* create();
    static ParticleFireworks* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFireworks() = default;
    ~ParticleFireworks() override = default;
};

} // namespace e2d
