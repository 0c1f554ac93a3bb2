#pragma once
// Ready-made effect: petals of many colours curling outwards.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticleSystemQuad.h"

namespace e2d {

class ParticleFlower : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 250;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFlower* create();
    static ParticleFlower* createWithTotalParticles(int numberOfParticles);

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override;

protected:
    ParticleFlower() = default;
    ~ParticleFlower() override = default;
};

} // namespace e2d
