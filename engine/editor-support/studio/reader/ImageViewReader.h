#pragma once
// Reader of image widgets (options table CsbImageViewOptions): the image (a
// file, or a sprite frame already in the cache) and nine-slice scaling with
// its size and cap insets, on top of the common widget options.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class ImageViewReader : public WidgetReader {
public:
    static ImageViewReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // An image widget with the table applied.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ImageViewReader() = default;
    ~ImageViewReader() override = default;
};

} // namespace studio
