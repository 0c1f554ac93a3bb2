#pragma once
// Ready-made effect: slow flakes drifting down across the whole width.
// Default 700 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleSnow : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 700;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSnow* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleSnow* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleSnow(), [numberOfParticles](ParticleSnow* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleSnow() = default;
    ~ParticleSnow() override = default;
};

} // namespace e2d
