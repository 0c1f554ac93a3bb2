#pragma once
// Reader of the single-style text widget (ui::Text): font file or name, size,
// text (or its localisation key), text area, alignments, touch zoom,
// outline and shadow, on the four roads of the widget readers. The common
// colour of a .csb widget goes to the letters, not the node.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextReader : public WidgetReader {
public:
    // Made on first use and kept for the process.
    static TextReader* getInstance();
    static void destroyInstance() {}
    // The object factory's creator: the singleton.
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* node) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    // `options` is a CsbTextOptions table.
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    TextReader() = default;
    ~TextReader() override = default;
};

} // namespace studio
