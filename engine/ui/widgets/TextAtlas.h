#pragma once
// Text drawn from a character-map image as a widget: every character is a
// fixed-size cell, the first cell showing the first byte of the start
// string. With a custom size the label is scaled to it. Main thread only.

#include "ui/core/ResourceData.h"
#include "ui/widgets/LabelWidget.h"

#include <cstdint>
#include <string>

namespace e2d {

class Label;

namespace ui {

class TextAtlas : public LabelWidget {
public:
    // Autoreleased; null when init fails.
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();

    ~TextAtlas() override = default;

    std::string getDescription() const override { return "TextAtlas"; }

    // Sets up the character map and the text, even when nothing changed. A
    // character-map file that does not exist or a cell that is not at least
    // 1 x 1 is refused with a log line and everything is kept.
    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth, int itemHeight,
                     const std::string& startCharMap);
    void setString(const std::string& value);
    // The label's text.
    const std::string& getString() const;
    ResourceData getRenderFile() const;

    // Scales the label to the widget's size when that is pending.
    void adaptRenderers() override;

protected:
    TextAtlas() = default;

    void createRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    void labelAtlasScaleChangedWithSize();

    std::string _stringValue;
    std::string _charMapFileName;
    std::int32_t _itemWidth = 0;
    std::int32_t _itemHeight = 0;
    std::string _startCharMap;
};

} // namespace ui
} // namespace e2d
