#pragma once
// Reader of sliders (options table CsbSliderOptions): the bar, progress-bar
// and three ball images, the percent and the display state, on top of the
// common widget options.
// createNodeFromTable gives a slider with the table applied.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class SliderReader : public WidgetReader {
    STUDIO_WIDGET_READER(SliderReader);
};

} // namespace studio
