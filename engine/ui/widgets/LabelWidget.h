#pragma once
// What the widgets that show their text in one Label (Text, TextAtlas,
// TextBMFont) do alike: the label is the virtual renderer, the text lives in
// it, and a change of text or of the widget's size leaves a fit of the label
// to the widget pending for adaptRenderers. Main thread only.

#include "ui/core/Widget.h"

#include <string>

namespace e2d {

class Label;

namespace ui {

class LabelWidget : public Widget {
public:
    Node* getVirtualRenderer() override;
    // Zero before the label exists.
    Size getVirtualRendererSize() const override;
    void onContentSizeChanged() override;

    // The label's length in characters.
    int getStringLength();

protected:
    LabelWidget() = default;

    // Gives the label the text unless it already shows it; true when it
    // changed (labelChanged has then run).
    bool setLabelString(const std::string& text);
    // The label's size became the widget's (unless a custom size is set)
    // and the fit is pending.
    void labelChanged();

    Label* _labelRenderer = nullptr;
    bool _labelRendererAdaptDirty = true;
};

} // namespace ui
} // namespace e2d
