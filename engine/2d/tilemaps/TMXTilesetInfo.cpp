/*
 * Works out where a tile lies in its tile set image and how many tiles that image holds. Both
 * answers rest on the same count of whole tiles along a side, so they agree on the grid.
 */
#include "2d/tilemaps/TMXTilesetInfo.h"

#include "2d/tilemaps/TMXMapInfo.h"

namespace e2d {

namespace {

// Whole tiles along one side of the image (the margin counted once).
std::uint32_t tmxTilesAlong(float imageSide, float tileSide, int margin, int spacing)
{
    const float step = tileSide + static_cast<float>(spacing);
    if (!(step > 0.0f))
        return 0;
    // The last tile needs no spacing after it, hence the added spacing: a side of 67 with tiles of
    // 32, margin 1 and spacing 1 gives 67 / 33, so 2 tiles.
    const float count = (imageSide - static_cast<float>(margin) + static_cast<float>(spacing)) / step;
    // Written as a negation so that NaN also ends in 0.
    if (!(count >= 1.0f))
        return 0;
    // Converting a float beyond the 32-bit range is undefined, so large counts are capped first.
    return count >= 4294967295.0f ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
}

} // namespace

TMXTilesetInfo::~TMXTilesetInfo() = default;

Rect TMXTilesetInfo::getRectForGID(std::uint32_t gid) const
{
    Rect rect;
    rect.size = _tileSize;
    // The GID must not be below _firstGid, since the unsigned subtraction would wrap. With first
    // GID 5 and 4 columns, GID 12 gives n = 7, so column 3, row 1; tiles of 32 with spacing 1 and
    // margin 1 then start at (100, 34).
    const std::uint32_t n = (gid & kTMXFlippedMask) - _firstGid;
    const std::uint32_t columns = tmxTilesAlong(_imageSize.width, _tileSize.width, _margin, _spacing);
    const std::uint32_t column = columns == 0 ? n : n % columns;
    const std::uint32_t row = columns == 0 ? 0 : n / columns;
    rect.origin.x =
        static_cast<float>(column) * (_tileSize.width + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    rect.origin.y =
        static_cast<float>(row) * (_tileSize.height + static_cast<float>(_spacing)) + static_cast<float>(_margin);
    return rect;
}

std::uint32_t TMXTilesetInfo::getTileCount() const
{
    const std::uint64_t columns = tmxTilesAlong(_imageSize.width, _tileSize.width, _margin, _spacing);
    const std::uint64_t rows = tmxTilesAlong(_imageSize.height, _tileSize.height, _margin, _spacing);
    // Two 32-bit factors cannot overflow the 64-bit product; only the result is capped.
    const std::uint64_t count = columns * rows;
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
}

} // namespace e2d
