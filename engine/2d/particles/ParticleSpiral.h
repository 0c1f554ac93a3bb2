#pragma once
// Ready-made effect: particles wound into a tight spiral.
// Default 500 particles, the shared soft-disc texture.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

class ParticleSpiral : public ParticleSystemQuad {
public:
    static constexpr int kDefaultTotalParticles = 500;
    // Its values, in ParticlePreset.cpp.
    static const ParticlePreset kPreset;

    // Autoreleased; null when the particles cannot be allocated.
    static ParticleSpiral* create() { return createWithTotalParticles(kDefaultTotalParticles); }
    static ParticleSpiral* createWithTotalParticles(int numberOfParticles)
    {
        return initialised(new (std::nothrow) ParticleSpiral(), [numberOfParticles](ParticleSpiral* system) {
            return system->initWithTotalParticles(numberOfParticles);
        });
    }

    bool init() override { return initWithTotalParticles(kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override { return initWithPreset(numberOfParticles, kPreset); }

protected:
    ParticleSpiral() = default;
    ~ParticleSpiral() override = default;
};

} // namespace e2d
