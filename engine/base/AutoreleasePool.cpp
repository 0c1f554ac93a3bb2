#include "base/AutoreleasePool.h"

#include "base/PoolManager.h"
#include "base/Ref.h"

#include <algorithm>

namespace e2d {

namespace {
constexpr std::size_t kPoolInitialCapacity = 150;
} // namespace

AutoreleasePool::AutoreleasePool(const std::string& name) : _name(name)
{
    _objects.reserve(kPoolInitialCapacity);
    PoolManager::getInstance()->push(this);
}

AutoreleasePool::~AutoreleasePool()
{
    // A plain clear would strand whatever the released objects' destructors
    // autorelease into this very pool; keep going until nothing is left.
    while (!_objects.empty()) {
        clear();
    }
    PoolManager::getInstance()->pop(this);
}

void AutoreleasePool::addObject(Ref* object)
{
    _objects.push_back(object);
}

void AutoreleasePool::clear()
{
    std::vector<Ref*> taken;
    taken.swap(_objects);
    for (Ref* object : taken) {
        object->release();
    }
    // Hand the storage back when nothing arrived meanwhile, so a steady
    // frame does not regrow its pool from nothing every time.
    if (_objects.empty()) {
        taken.clear();
        _objects.swap(taken);
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

} // namespace e2d
