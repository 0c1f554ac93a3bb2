// The hand-written function of ProcMsgMgr; the others are generated
// (tools/luabindgen/modules/tervault.toml). The store knows its map only as
// a WorldMap: the map's layer is found here, beside the world library.
#include "bindings/GameWrapperMacros.h"
#include "bindings/LuaGameModule.h"
#include "connection/ProcMsgMgr.h"
#include "world/MapBackgroundLayer.h"
#include "world/MapLayerWorldMap.h"

namespace e2d {

E2D_GAME_OBJECT_GETTER_OF(ProcMsgMgr, getMap, "MapBackgroundLayer", MapLayerWorldMap::layerOf)

} // namespace e2d
