#pragma once
// Reader of the bitmap-font text widget (ui::TextBMFont): the .fnt file and
// the text (or its localisation key). A .csb label's size always follows its
// text; a .fnt file that builds no font atlas leaves the label without font.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextBMFontReader : public WidgetReader {
public:
    // Made on first use and kept for the process.
    static TextBMFontReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbTextBMFontOptions table.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    TextBMFontReader() = default;
    ~TextBMFontReader() override = default;
};

} // namespace studio
