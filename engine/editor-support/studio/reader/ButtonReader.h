#pragma once
// Reader of push buttons (options table CsbButtonOptions): three state
// images, nine-slice scaling, the title (text, localised or not, colour,
// font, outline and shadow) and the display state, on top of the common
// widget options.
// createNodeFromTable gives a button with the table applied.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class ButtonReader : public WidgetReader {
    STUDIO_WIDGET_READER(ButtonReader);
};

} // namespace studio
