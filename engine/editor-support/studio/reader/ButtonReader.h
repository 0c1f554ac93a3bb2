#pragma once
// Reader of push buttons (options table CsbButtonOptions): three state
// images, nine-slice scaling, the title (text, localised or not, colour,
// font, outline and shadow) and the display state, on top of the common
// widget options.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class ButtonReader : public WidgetReader {
public:
    static ButtonReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A button with the table applied.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    ButtonReader() = default;
    ~ButtonReader() override = default;
};

} // namespace studio
