#include "base/ObjectFactory.h"

#include "base/Log.h"

#include <new>

namespace e2d {

namespace {
// Zero-initialised before any dynamic initialiser runs, so static TInfo
// objects in other translation units can register in any order.
ObjectFactory* s_objectFactory = nullptr;
} // namespace

ObjectFactory::TInfo::TInfo(const std::string& name, CreatorFunction creator) : typeName(name), creatorFunction(creator)
{
    if (ObjectFactory* factory = ObjectFactory::getInstance()) {
        factory->registerType(*this);
    }
}

ObjectFactory::TInfo::~TInfo()
{
    typeName.clear();
    creatorFunction = nullptr;
    creatorCallable = nullptr;
}

ObjectFactory* ObjectFactory::getInstance()
{
    if (!s_objectFactory) {
        s_objectFactory = new (std::nothrow) ObjectFactory();
    }
    return s_objectFactory;
}

ObjectFactory::ObjectFactory()
{
    _types.max_load_factor(1.0f);
}

void ObjectFactory::registerType(const TInfo& info)
{
    if (!_types.emplace(info.typeName, info).second) {
        log("ObjectFactory: class \"%s\" is already registered; keeping the first creator", info.typeName.c_str());
    }
}

Ref* ObjectFactory::createObject(const std::string& typeName)
{
    // A plain lookup: inserting an empty entry on a miss would make a later
    // registration of the same name look like a duplicate and be ignored.
    auto it = _types.find(typeName);
    if (it == _types.end()) {
        log("ObjectFactory: no creator registered for class \"%s\"", typeName.c_str());
        return nullptr;
    }
    // A copy, so a creator that registers further types cannot invalidate
    // the entry while it runs.
    const TInfo info = it->second;
    if (info.creatorFunction) {
        return info.creatorFunction();
    }
    if (info.creatorCallable) {
        return info.creatorCallable();
    }
    return nullptr;
}

bool ObjectFactory::isRegistered(const std::string& typeName) const
{
    return _types.find(typeName) != _types.end();
}

} // namespace e2d
