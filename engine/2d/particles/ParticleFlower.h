#pragma once
// Ready-made effect: petals of many colours curling outwards.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleFlower : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 250;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFlower* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleFlower* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleFlower(), [numberOfParticles](ParticleFlower* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleFlower() = default;
    ~ParticleFlower() override = default;
};

} // namespace e2d
