#include "base/AutoreleasePool.h"

#include "base/PoolManager.h"
#include "base/Ref.h"

#include <algorithm>

namespace e2d {

namespace {
constexpr std::size_t kPoolInitialCapacity = 150;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name)
    : _name(name)
{
    _managedObjects.reserve(kPoolInitialCapacity);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    // A plain clear would strand whatever the released objects' destructors
    // autorelease into this very pool; keep going until nothing is left.
    while (!_managedObjects.empty()) {
        clear();
    }
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object)
{
    _managedObjects.push_back(object);
}

void AutoreleasePool::clear()
{
    std::vector<Ref*> taken;
    taken.swap(_managedObjects);
    for (Ref* object : taken) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_managedObjects.begin(), _managedObjects.end(), object) != _managedObjects.end();
}

} // namespace e2d
