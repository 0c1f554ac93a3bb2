#pragma once
// Ready-made effect: one burst in every direction that stops emitting by itself.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleExplosion : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 700;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleExplosion* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleExplosion* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleExplosion(), [numberOfParticles](ParticleExplosion* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleExplosion() = default;
    ~ParticleExplosion() override = default;
};

} // namespace e2d
