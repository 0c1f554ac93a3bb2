#pragma once
// Reader of the properties every node of a layout carries: name, tags,
// transform, visibility, opacity, colour, size, the editor's custom property
// (kept on the node's ComExtensionData with its action tag) and the
// relative-layout settings. Serves records of class "Node" (a plain node);
// the other readers call it for the common part of their own options.
// Its options table is a CsbWidgetOptions table.

#include "editor-support/studio/reader/ReaderMembers.h"

namespace studio {

namespace csb {
struct CsbWidgetOptions;
struct CsbLayoutComponent;
} // namespace csb

class NodeReader : public e2d::Ref, public NodeReaderProtocol {
    STUDIO_NODE_READER(NodeReader);

    // The node's layout component from the table; nothing when it is absent.
    static void applyLayoutComponentTable(e2d::Node* node, const csb::CsbLayoutComponent* layout);
};

} // namespace studio
