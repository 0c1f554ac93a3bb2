#pragma once
// Reader of page views (options table CsbPageViewOptions): a page view is
// read exactly as a panel; its pages are its children in the file.

#include "editor-support/studio/reader/LayoutReader.h"

namespace studio {

class PageViewReader : public LayoutReader {
public:
    static PageViewReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A page view with the table applied through this reader's own applyOptionsTable.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    PageViewReader() = default;
    ~PageViewReader() override = default;
};

} // namespace studio
