#pragma once
// Reader of armature records (class "ArmatureNode"): an armature named after
// its data file (the file name without its suffix), the file registered with
// the armature data manager and its folder added to the search paths, then
// its starting animation played (looping or not) or paused at its first
// frame (options table CsbArmatureNodeOptions).

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class ArmatureNodeReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static ArmatureNodeReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // Loads the armature into `node` (an Armature; other nodes are left as
    // they are). A missing or unsafe file leaves the armature empty.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ArmatureNodeReader() = default;
    ~ArmatureNodeReader() override = default;
};

} // namespace studio
