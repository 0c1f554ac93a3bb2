#pragma once
// One layer as read from a TMX file: name, size in tiles, visibility,
// opacity, offset in tiles, properties and the tile numbers (GIDs), row by
// row from the top. The tile array holds exactly width x height entries or
// is null; it is allocated with new[] and freed by the record while it owns
// it (a layer node that takes the array over clears the flag).

#include "base/Ref.h"
#include "base/Value.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace e2d {

class TMXLayerInfo : public Ref {
public:
    TMXLayerInfo() = default;
    ~TMXLayerInfo() override;

    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

    // Replaces (and frees, when owned) the tile array; the record owns the new one.
    void setTiles(std::uint32_t* tiles);
    // width x height, truncated; 0 for an empty or negative size.
    std::size_t getTileCount() const;

    ValueMap _properties;
    std::string _name;
    Size _layerSize;
    std::uint32_t* _tiles = nullptr;
    bool _visible = true;
    std::uint8_t _opacity = 255;
    bool _ownTiles = true;
    Vec2 _offset;
};

} // namespace e2d
