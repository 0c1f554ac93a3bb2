#include "base/PoolManager.h"

#include "base/AutoreleasePool.h"
#include "base/Log.h"

#include <algorithm>
#include <new>

namespace e2d {

namespace {
PoolManager* s_poolManager = nullptr;
constexpr std::size_t kPoolStackInitialCapacity = 10;
} // namespace

PoolManager* PoolManager::getInstance()
{
    if (!s_poolManager) {
        s_poolManager = new (std::nothrow) PoolManager();
        if (!s_poolManager) {
            log("PoolManager: cannot allocate the pool manager");
            return nullptr;
        }
        // The first pool pushes itself, which needs the singleton already set.
        new AutoreleasePool("e2d autorelease pool");
    }
    return s_poolManager;
}

void PoolManager::destroyInstance()
{
    // The singleton stays reachable while the pools are torn down: their
    // destructors pop themselves and released objects may autorelease.
    delete s_poolManager;
    s_poolManager = nullptr;
}

PoolManager::PoolManager()
{
    _poolStack.reserve(kPoolStackInitialCapacity);
}

PoolManager::~PoolManager()
{
    while (!_poolStack.empty()) {
        delete _poolStack.back();
    }
}

AutoreleasePool* PoolManager::getCurrentPool() const
{
    return _poolStack.back();
}

bool PoolManager::isObjectInPools(const Ref* object) const
{
    for (const AutoreleasePool* pool : _poolStack) {
        if (pool->contains(object)) {
            return true;
        }
    }
    return false;
}

void PoolManager::push(AutoreleasePool* pool)
{
    _poolStack.push_back(pool);
}

void PoolManager::pop(AutoreleasePool* pool)
{
    // Search from the top so a pool destroyed out of order removes itself
    // rather than whichever pool happens to be current.
    auto it = std::find(_poolStack.rbegin(), _poolStack.rend(), pool);
    if (it == _poolStack.rend()) {
        log("PoolManager: pool \"%s\" is not on the pool stack", pool->getName().c_str());
        return;
    }
    _poolStack.erase(std::next(it).base());
}

} // namespace e2d
