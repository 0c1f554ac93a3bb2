#pragma once
// Ready-made effect: a blue swirl turning around the centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleGalaxy : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 200;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleGalaxy* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleGalaxy* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleGalaxy(), [numberOfParticles](ParticleGalaxy* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleGalaxy() = default;
    ~ParticleGalaxy() override = default;
};

} // namespace e2d
