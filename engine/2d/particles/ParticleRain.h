#pragma once
// Ready-made effect: fast small drops falling across the whole width.
// Default 1000 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleRain : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 1000;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleRain* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleRain* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleRain(), [numberOfParticles](ParticleRain* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleRain() = default;
    ~ParticleRain() override = default;
};

} // namespace e2d
