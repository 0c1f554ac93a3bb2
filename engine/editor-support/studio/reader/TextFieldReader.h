#pragma once
// Reader of the one-line text input widget (ui::TextField): placeholder,
// text (or its localisation key; only its first line), font, maximum length,
// password mode and touch area. A .csb field always keeps the size of its
// common options and breaks lines anywhere.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextFieldReader : public WidgetReader {
public:
    // Made on first use and kept for the process.
    static TextFieldReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbTextFieldOptions table.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    TextFieldReader() = default;
    ~TextFieldReader() override = default;
};

} // namespace studio
