#pragma once
// Reader of loading bars (options table CsbLoadingBarOptions): the bar image,
// the direction it grows from and the percent, on top of the common widget
// options.
// createNodeFromTable gives a loading bar with the table applied.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class LoadingBarReader : public WidgetReader {
    STUDIO_WIDGET_READER(LoadingBarReader);
};

} // namespace studio
