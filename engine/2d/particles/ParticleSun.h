#pragma once
// Ready-made effect: a glowing ball at the centre of the window.
// Default 350 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleSun : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 350;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSun* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleSun* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleSun(), [numberOfParticles](ParticleSun* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleSun() = default;
    ~ParticleSun() override = default;
};

} // namespace e2d
