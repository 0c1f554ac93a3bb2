/*
 * Wraps the common node properties in a table of their own and unwraps them again. NodeReader does
 * the real work both ways: its finished table is stored as the nodeOptions field, and applying
 * hands that field back to it.
 */
#include "editor-support/studio/reader/SingleNodeReader.h"

#include "2d/core/Node.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/csb/CsbFile.h"
#include "editor-support/studio/reader/NodeReader.h"

#include <new>

namespace studio {

STUDIO_READER_REGISTERED(SingleNodeReader)

flatbuffers::Offset<flatbuffers::Table> SingleNodeReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                            flatbuffers::FlatBufferBuilder* builder)
{
    // The inner table has to be finished before the outer builder starts, since flatbuffers tables
    // cannot be built inside one another.
    const auto nodeOptions = NodeReader::getInstance()->buildOptionsTable(objectData, builder);
    csb::CsbSingleNodeOptionsBuilder options(*builder);
    // Only the offset's type changes here; it still points to the table NodeReader wrote.
    options.add_nodeOptions(flatbuffers::Offset<csb::CsbWidgetOptions>(nodeOptions.o));
    return flatbuffers::Offset<flatbuffers::Table>(options.Finish().o);
}

void SingleNodeReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    if (!table) {
        return;
    }
    const auto* options = reinterpret_cast<const csb::CsbSingleNodeOptions*>(table);
    NodeReader::getInstance()->applyOptionsTable(node,
                                                 reinterpret_cast<const flatbuffers::Table*>(options->nodeOptions()));
}

e2d::Node* SingleNodeReader::createNodeFromTable(const flatbuffers::Table* options)
{
    // The new node gets its properties through applyOptionsTable above, which does nothing for a
    // null table.
    return createApplied<e2d::Node>(this, options);
}

bool SingleNodeReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    return verifyTable<csb::CsbSingleNodeOptions>(verifier, options);
}

} // namespace studio
