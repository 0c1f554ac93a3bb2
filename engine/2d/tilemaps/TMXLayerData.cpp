#include "2d/tilemaps/TMXLayerData.h"

#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/StringUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"

namespace e2d {

TMXLayerData::~TMXLayerData()
{
    if (_tileSet)
        _tileSet->release();
    delete[] _tiles;
}

void TMXLayerData::setTileSet(TMXTilesetInfo* info)
{
    assignRetained(_tileSet, info);
}

Value TMXLayerData::getProperty(const std::string& propertyName) const
{
    return tmxmap::valueAt(_properties, propertyName);
}

bool TMXLayerData::readVertexZ(float& alphaValue)
{
    return tmxmap::readVertexZProperty(_properties, _useAutomaticVertexZ, _vertexZvalue, alphaValue);
}

std::string TMXLayerData::describe(const char* kind, int tag) const
{
    return StringUtils::format("<%s | tag = %d, size = %d,%d>", kind, tag, static_cast<int>(_mapTileSize.width),
                               static_cast<int>(_mapTileSize.height));
}

GLProgram* TMXLayerData::alphaTestProgram(float& alphaValue)
{
    if (!readVertexZ(alphaValue))
        return nullptr;
    return GLProgramCache::getInstance()->getGLProgram("ShaderPositionTextureColorAlphaTest");
}

bool TMXLayerData::isPastTileSet(std::uint32_t gid) const
{
    const std::uint32_t number = gid & kTMXFlippedMask;
    return number >= _tileSet->_firstGid && number - _tileSet->_firstGid >= _tileSet->getTileCount();
}

bool TMXLayerData::isCellInLayer(const Vec2& pos, const char* layerClass, const char* operation) const
{
    if (pos.x >= 0.0f && pos.x < _layerSize.width && pos.y >= 0.0f && pos.y < _layerSize.height)
        return true;
    log("%s::%s refused: (%g, %g) is outside the %g x %g layer", layerClass, operation, pos.x, pos.y, _layerSize.width,
        _layerSize.height);
    return false;
}

bool TMXLayerData::refusesTile(std::uint32_t gid, const char* layerClass) const
{
    if (gid == 0 || (gid >= _tileSet->_firstGid && !isPastTileSet(gid)))
        return false;
    log("%s::setTileGID refused: tile %u is not in the tile set \"%s\"", layerClass, gid, _tileSet->_name.c_str());
    return true;
}

} // namespace e2d
