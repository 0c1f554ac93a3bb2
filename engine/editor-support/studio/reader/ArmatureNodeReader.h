#pragma once
// Reader of armature records (class "ArmatureNode"): an armature named after
// its data file (the file name without its suffix), the file registered with
// the armature data manager and its folder added to the search paths, then
// its starting animation played (looping or not) or paused at its first
// frame (options table CsbArmatureNodeOptions).
// Applying a table to a node that is no armature leaves it as it is; a
// missing or unsafe file leaves the armature empty.

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

class ArmatureNodeReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(ArmatureNodeReader);
};

} // namespace studio
