#pragma once
// Text drawn from a bitmap font (a ".fnt" file) as a widget. With a custom
// size the label is scaled to it. getString returns the text last given,
// even after resetRender emptied the label. Main thread only.

#include "ui/core/ResourceData.h"
#include "ui/widgets/LabelWidget.h"

#include <string>

namespace e2d {

class Label;

namespace ui {

class TextBMFont : public LabelWidget {
public:
    // Autoreleased; null when init fails.
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    static Ref* createInstance();

    ~TextBMFont() override = default;

    std::string getDescription() const override { return "TextBMFont"; }

    // An empty name keeps the current font. A file that does not exist is
    // refused with a log line; one that is not a bitmap font is logged and
    // the previous font put back.
    void setFntFile(const std::string& fileName);
    void setString(const std::string& value);
    const std::string& getString() const { return _stringValue; }
    // A new, empty label; the font name and text are kept and the size is
    // left as it is.
    void resetRender();
    ResourceData getRenderFile() const;

protected:
    TextBMFont() = default;

    void createRenderers() override;
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;

    void labelBMFontScaleChangedWithSize();

    std::string _fntFileName;
    std::string _stringValue;
};

} // namespace ui
} // namespace e2d
