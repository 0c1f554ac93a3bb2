#pragma once
// One tile set as read from a TMX file (or the external file it names): the
// first tile number (GID) it serves, the tile size, spacing and margin in
// pixels, the tile offset and its image, with the image's colour key when
// it has one. Tile number n is the (n - first GID)-th tile of the image,
// counted row by row.

#include "base/Ref.h"
#include "math/Color3B.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"

#include <cstdint>
#include <string>

namespace e2d {

class TMXTilesetInfo : public Ref {
public:
    TMXTilesetInfo() = default;
    ~TMXTilesetInfo() override;

    // The tile's rectangle in the image, in pixels; the flag bits of the
    // GID are ignored. Needs the image size (0 columns: one row).
    Rect getRectForGID(std::uint32_t gid) const;
    // How many tiles the image holds (columns x rows); 0 until the image
    // size is known.
    std::uint32_t getTileCount() const;

    std::string _name;
    std::uint32_t _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    Vec2 _tileOffset;
    std::string _sourceImage;
    Size _imageSize;
    std::string _originSourceImage;
    // The image's colour key: its pixels of this colour are transparent.
    bool _hasTransparentColor = false;
    Color3B _transparentColor;
};

} // namespace e2d
