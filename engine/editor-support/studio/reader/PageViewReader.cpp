/*
 * Page views share the panel's whole reading path: LayoutReader writes the table and applies it,
 * while this class adds a check of the node's class, the creation of the view and the verification
 * of its table.
 */
#include "editor-support/studio/reader/PageViewReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "ui/scrolling/PageView.h"

#include <new>

namespace studio {

STUDIO_READER_REGISTERED(PageViewReader)

flatbuffers::Offset<flatbuffers::Table> PageViewReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    // The same fields as a panel's, under the page view's table.
    return LayoutReader::buildOptionsTable(objectData, builder);
}

void PageViewReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* view = tableTarget<e2d::ui::PageView>(node, table, "PageViewReader", "a page view");
    if (!view) {
        return;
    }
    LayoutReader::applyOptionsTable(view, table);
}

e2d::Node* PageViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    return createApplied<e2d::ui::PageView>(this, options);
}

bool PageViewReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
    // The table written by the panel reader is verified here as CsbPageViewOptions, so both table
    // types must keep matching fields in the same order.
    return verifyWidgetTable<csb::CsbPageViewOptions>(verifier, options);
}

} // namespace studio
