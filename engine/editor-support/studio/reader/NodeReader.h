#pragma once
// Reader of the properties every node of a layout carries: name, tags,
// transform, visibility, opacity, colour, size, the editor's custom property
// (kept on the node's ComExtensionData with its action tag) and the
// relative-layout settings. Serves records of class "Node" (a plain node);
// the other readers call it for the common part of their own options.

#include "base/Ref.h"
#include "editor-support/studio/reader/NodeReaderProtocol.h"

namespace studio {

namespace csb {
struct CsbWidgetOptions;
struct CsbLayoutComponent;
} // namespace csb

class NodeReader : public e2d::Ref, public NodeReaderProtocol {
public:
    // Made on first use and kept for the process; null only when it cannot be
    // allocated (the next call tries again).
    static NodeReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbWidgetOptions table.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The node's layout component from the table; nothing when it is absent.
    void applyLayoutComponentTable(e2d::Node* node, const csb::CsbLayoutComponent* layout);

protected:
    NodeReader() = default;
    ~NodeReader() override = default;
};

} // namespace studio
