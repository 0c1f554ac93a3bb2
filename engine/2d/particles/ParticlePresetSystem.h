#pragma once
// The ready-made effects share this code: create, createWithTotalParticles,
// init and initWithTotalParticles are written once here, and each effect
// class supplies only its default count and its preset:
//
//     class ParticleFire : public ParticlePresetSystem<ParticleFire> {
//     public:
//         static constexpr int kDefaultTotalParticles = 250;
//         static const ParticlePreset kPreset;
//         ...
//     };
//
// Each effect keeps its constructor protected and befriends the template.

#include "2d/particles/ParticlePreset.h"
#include "2d/particles/ParticleSystemQuad.h"

#include <new>

namespace e2d {

template <class Self> class ParticlePresetSystem : public ParticleSystemQuad {
public:
    // Autoreleased; null when the particles cannot be allocated.
    static Self* create() { return createWithTotalParticles(Self::kDefaultTotalParticles); }
    static Self* createWithTotalParticles(int numberOfParticles)
    {
        return created(new (std::nothrow) Self(),
                       [numberOfParticles](Self* system) { return system->initWithTotalParticles(numberOfParticles); });
    }

    bool init() override { return initWithTotalParticles(Self::kDefaultTotalParticles); }
    bool initWithTotalParticles(int numberOfParticles) override
    {
        if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
            return false;
        applyPreset(Self::kPreset);
        return true;
    }

protected:
    ParticlePresetSystem() = default;
    ~ParticlePresetSystem() override = default;
};

} // namespace e2d
