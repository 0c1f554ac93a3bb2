#pragma once
// Ready-made effect: grey puffs rising from the bottom centre.
// Default 200 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleSmoke : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 200;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSmoke* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleSmoke* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleSmoke(), [numberOfParticles](ParticleSmoke* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleSmoke() = default;
    ~ParticleSmoke() override = default;
};

} // namespace e2d
