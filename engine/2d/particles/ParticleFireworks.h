#pragma once
// Ready-made effect: sparks thrown up that fall back under gravity.
// Default 1500 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleFireworks : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 1500;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleFireworks* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleFireworks* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleFireworks(), [numberOfParticles](ParticleFireworks* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleFireworks() = default;
    ~ParticleFireworks() override = default;
};

} // namespace e2d
