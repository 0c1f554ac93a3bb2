#pragma once
// Reader of sprites (options table CsbSpriteOptions): the image is a local
// file or a sprite frame already in the sprite-frame cache, with blend
// factors, flips and a colour. Image names from the file must be relative
// names that stay inside the search paths.
// createNodeFromTable gives an empty sprite with the table applied.

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class SpriteReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(SpriteReader);
};

} // namespace studio
