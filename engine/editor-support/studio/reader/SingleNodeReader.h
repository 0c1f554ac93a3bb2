#pragma once
// Reader of the editor's plain "single node" objects: a node with the common
// properties only (options table CsbSingleNodeOptions).

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class SingleNodeReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static SingleNodeReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    SingleNodeReader() = default;
    ~SingleNodeReader() override = default;
};

} // namespace studio
