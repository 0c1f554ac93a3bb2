#pragma once
// One fuzz input through the particle-list loader: the bytes are read as a
// property list and handed to a particle system, which then runs a few
// frames. Whatever the loader accepts must stay within its bounds. Shared by
// the libFuzzer target and the corpus replay test.

#include "2d/particles/ParticleSystem.h"
#include "base/AutoreleasePool.h"
#include "base/PoolManager.h"
#include "platform/PropertyList.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

class FuzzParticleSystem : public e2d::ParticleSystem {
public:
    FuzzParticleSystem() = default;
};

// "" when the input behaved, else what went wrong.
inline std::string runParticleListInput(const uint8_t* data, size_t size)
{
    e2d::Value root;
    if (!e2d::PropertyList::parse(reinterpret_cast<const char*>(data), size, root, "fuzz particle list"))
        return "";
    if (root.getType() != e2d::Value::Type::MAP)
        return "";
    std::string problem;
    auto* system = new FuzzParticleSystem();
    if (system->initWithDictionary(root.asValueMap(), "fuzz/")) {
        const int total = system->getTotalParticles();
        if (total < 0 || total > e2d::ParticleSystem::kMaxTotalParticles)
            problem = "accepted a total outside the bound";
        for (int frame = 0; frame < 4 && problem.empty(); ++frame) {
            system->update(0.25f);
            const int count = system->getParticleCount();
            if (count < 0 || count > total)
                problem = "live count outside 0..total";
            const e2d::ParticleData& particles = system->getParticleData();
            for (int i = 0; i < count && problem.empty(); ++i)
                if (!(particles.timeToLive[i] > 0.0f))
                    problem = "a dead particle stayed alive";
        }
    }
    system->release();
    e2d::PoolManager::getInstance()->getCurrentPool()->clear();
    return problem;
}
