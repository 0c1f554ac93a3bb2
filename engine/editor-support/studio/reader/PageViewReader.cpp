#include "editor-support/studio/reader/PageViewReader.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "editor-support/studio/CsbWidgets_generated.h"
#include "ui/scrolling/PageView.h"

#include <new>

namespace studio {

namespace {
const e2d::ObjectFactory::TInfo pageViewReaderRegistration("PageViewReader", &PageViewReader::createInstance);
}

PageViewReader* PageViewReader::getInstance()
{
    static PageViewReader* instance = nullptr;
    if (!instance) {
        instance = new (std::nothrow) PageViewReader();
    }
    return instance;
}

e2d::Ref* PageViewReader::createInstance()
{
    return getInstance();
}

flatbuffers::Offset<flatbuffers::Table> PageViewReader::buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                                          flatbuffers::FlatBufferBuilder* builder)
{
    // The same fields as a panel's, under the page view's table.
    return LayoutReader::buildOptionsTable(objectData, builder);
}

void PageViewReader::applyOptionsTable(e2d::Node* node, const flatbuffers::Table* table)
{
    auto* view = dynamic_cast<e2d::ui::PageView*>(node);
    if (!view || !table) {
        if (node) {
            e2d::log("PageViewReader: the node is not a page view; left as it is");
        }
        return;
    }
    LayoutReader::applyOptionsTable(view, table);
}

e2d::Node* PageViewReader::createNodeFromTable(const flatbuffers::Table* options)
{
    e2d::ui::PageView* view = e2d::ui::PageView::create();
    if (view) {
        applyOptionsTable(view, options);
    }
    return view;
}

bool PageViewReader::verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* table) const
{
    const auto* options = reinterpret_cast<const csb::CsbPageViewOptions*>(table);
    return options && options->Verify(verifier) && options->widgetOptions();
}

} // namespace studio
