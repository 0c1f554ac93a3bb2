#pragma once
// Reader of the editor's plain "single node" objects: a node with the common
// properties only (options table CsbSingleNodeOptions).

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class SingleNodeReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(SingleNodeReader);
};

} // namespace studio
