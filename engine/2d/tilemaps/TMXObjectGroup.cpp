/*
 * Finds objects by a scan in stored order and properties by key, and answers a miss with an empty
 * result.
 */
#include "2d/tilemaps/TMXObjectGroup.h"

namespace e2d {

TMXObjectGroup::~TMXObjectGroup() = default;

ValueMap TMXObjectGroup::getObject(const std::string& name) const
{
    for (const Value& object : _objects) {
        // Entries that are not maps are passed over without ending the search.
        if (object.getType() != Value::Type::MAP)
            continue;
        const ValueMap& dict = object.asValueMap();
        auto found = dict.find("name");
        // An object lacking a "name" entry never matches, not even an empty name.
        if (found != dict.end() && found->second.asString() == name)
            return dict;
    }
    return ValueMap();
}

Value TMXObjectGroup::getProperty(const std::string& name) const
{
    auto found = _properties.find(name);
    return found != _properties.end() ? found->second : Value();
}

} // namespace e2d
