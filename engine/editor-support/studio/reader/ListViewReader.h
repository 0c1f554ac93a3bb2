#pragma once
// Reader of list views (options table CsbListViewOptions): the panel and
// scroll-view fields, then the list's direction, item gravity and margin
// between items.

#include "editor-support/studio/reader/ScrollViewReader.h"

namespace studio {

class ListViewReader : public ScrollViewReader {
public:
    static ListViewReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A list view with the table applied through this reader's own applyOptionsTable.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ListViewReader() = default;
    ~ListViewReader() override = default;
};

} // namespace studio
