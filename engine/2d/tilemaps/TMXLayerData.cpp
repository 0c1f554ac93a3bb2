#include "2d/tilemaps/TMXLayerData.h"

#include "2d/tilemaps/TMXMapBuilding.h"
#include "2d/tilemaps/TMXTilesetInfo.h"
#include "base/RefMaking.h"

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

} // namespace e2d
