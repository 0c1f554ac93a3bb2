#pragma once
// Reader of scroll views (options table CsbScrollViewOptions): the panel
// fields, then the inner container size, the scroll direction and bouncing.
// A scroll view read from a .csb layout shows no scroll bar.

#include "editor-support/studio/reader/LayoutReader.h"

namespace studio {

class ScrollViewReader : public LayoutReader {
public:
    static ScrollViewReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A scroll view with the table applied through this reader's own applyOptionsTable.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ScrollViewReader() = default;
    ~ScrollViewReader() override = default;
};

} // namespace studio
