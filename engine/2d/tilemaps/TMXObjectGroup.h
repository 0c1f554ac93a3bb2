#pragma once
// A group of free-standing objects from a TMX file: its name, position
// offset in pixels, properties and objects (each a ValueMap inside a Value).

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Vec2.h"

#include <string>

namespace e2d {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;
    ~TMXObjectGroup() override;

    // A copy of the first object whose "name" equals name; empty when none.
    ValueMap getObject(const std::string& name) const;
    // A copy of the group property, or an empty Value.
    Value getProperty(const std::string& name) const;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& name) { _groupName = name; }
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

protected:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

} // namespace e2d
