#pragma once
// Reader of nested layouts (options table CsbProjectNodeOptions): the common
// properties of the nested root, its file name and its timeline speed. The
// layout loader loads the nested file itself; this reader makes no node.
// createNodeFromTable always gives null.

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class ProjectNodeReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(ProjectNodeReader);
};

} // namespace studio
