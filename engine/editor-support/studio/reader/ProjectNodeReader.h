#pragma once
// Reader of nested layouts (options table CsbProjectNodeOptions): the common
// properties of the nested root, its file name and its timeline speed. The
// layout loader loads the nested file itself; this reader makes no node.

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

class ProjectNodeReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process.
    static ProjectNodeReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // Always null: nested layouts are built by the loader.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ProjectNodeReader() = default;
    ~ProjectNodeReader() override = default;
};

} // namespace studio
