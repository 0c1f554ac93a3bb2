#pragma once
// Reader of check boxes (options table CsbCheckBoxOptions): the five images
// (box, selected box, cross, disabled box, disabled cross), the selected
// state and the display state, on top of the common widget options.
// createNodeFromTable gives a check box with the table applied.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class CheckBoxReader : public WidgetReader {
    STUDIO_WIDGET_READER(CheckBoxReader);

    // The resource type of an editor XML "Type" value.
    virtual int resourceTypeOf(const std::string& type);
};

} // namespace studio
