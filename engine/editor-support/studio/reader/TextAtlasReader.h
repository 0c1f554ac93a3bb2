#pragma once
// Reader of the char-map text widget (ui::TextAtlas): text, char-map image,
// cell size and start character reach the widget in one call, and only for
// a char map that is an image file (never a sprite frame). A .csb atlas text
// always takes the size of its rendered text.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextAtlasReader : public WidgetReader {
public:
    // Made on first use and kept for the process.
    static TextAtlasReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbTextAtlasOptions table.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    TextAtlasReader() = default;
    ~TextAtlasReader() override = default;
};

} // namespace studio
