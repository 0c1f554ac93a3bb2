#pragma once
// The process-wide stack of autorelease pools; the top one is current.
// Created on first use together with its first pool and kept until
// destroyInstance at process exit. Main thread only.

#include <vector>

namespace e2d {

class AutoreleasePool;
class Ref;

class PoolManager {
public:
    // Null only when the manager could not be allocated.
    static PoolManager* getInstance();
    // Deletes every pool, top first (each releases what it still holds).
    static void destroyInstance();

    // Never null while the manager exists.
    AutoreleasePool* getCurrentPool() const;

    bool isObjectInPools(const Ref* object) const;
    std::size_t getPoolCount() const { return _poolStack.size(); }

private:
    friend class AutoreleasePool;

    PoolManager();
    ~PoolManager();
    PoolManager(const PoolManager&) = delete;
    PoolManager& operator=(const PoolManager&) = delete;

    void push(AutoreleasePool* pool);
    // Removes the given pool, normally the top one.
    void pop(AutoreleasePool* pool);

    std::vector<AutoreleasePool*> _poolStack;
};

} // namespace e2d
