#pragma once
// Reader of sliders (options table CsbSliderOptions): the bar, progress-bar
// and three ball images, the percent and the display state, on top of the
// common widget options.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class SliderReader : public WidgetReader {
public:
    static SliderReader* getInstance();
    static void destroyInstance() {}
    static e2d::Ref* createInstance();

    void applyJsonProperties(e2d::ui::Widget* widget, const rapidjson::Value& options) override;
    void applyDocumentProperties(e2d::ui::Widget* widget, BinDocLoader* loader, stExpBinNode* options) override;
    flatbuffers::Offset<flatbuffers::Table> buildOptionsTable(const tinyxml2::XMLElement* objectData,
                                                              flatbuffers::FlatBufferBuilder* builder) override;
    void applyOptionsTable(e2d::Node* node, const flatbuffers::Table* options) override;
    // A slider with the table applied.
    e2d::Node* createNodeFromTable(const flatbuffers::Table* options) override;
    bool verifyOptionsTable(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
    SliderReader() = default;
    ~SliderReader() override = default;
};

} // namespace studio
