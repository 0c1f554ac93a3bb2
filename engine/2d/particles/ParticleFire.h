#pragma once
// Ready-made effect: flames rising from the bottom of the window.
// Default 250 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleFire : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 250;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFire* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleFire* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleFire(), [numberOfParticles](ParticleFire* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleFire() = default;
    ~ParticleFire() override = default;
};

} // namespace e2d
