#pragma once
// Ready-made effect: a bright head trailing towards the upper left.
// Default 150 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleMeteor : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 150;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleMeteor* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleMeteor* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleMeteor(), [numberOfParticles](ParticleMeteor* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleMeteor() = default;
    ~ParticleMeteor() override = default;
};

} // namespace e2d
