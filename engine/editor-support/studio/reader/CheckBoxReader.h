#pragma once
// Reader of check boxes (options table CsbCheckBoxOptions): the five images
// (box, selected box, cross, disabled box, disabled cross), the selected
// state and the display state, on top of the common widget options.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class CheckBoxReader : public WidgetReader {
public:
    static CheckBoxReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A check box with the table applied.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

    // The resource type of an editor XML "Type" value.
    virtual int resourceTypeOf(const std::string& type);

protected:
    CheckBoxReader() = default;
    ~CheckBoxReader() override = default;
};

} // namespace studio
