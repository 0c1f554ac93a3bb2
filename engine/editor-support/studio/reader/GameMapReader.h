#pragma once
// Reader of tile map records (class "GameMap"): a TMX map from the file the
// record names, keeping the map's own size. A map whose visible layers hold
// tiles of no tile set gives a node carrying a label that names the layer;
// a missing file a plain node with the common properties (options table
// CsbGameMapOptions).

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class GameMapReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(GameMapReader);
};

} // namespace studio
