#pragma once
// Reader of scroll views (options table CsbScrollViewOptions): the panel
// fields, then the inner container size, the scroll direction and bouncing.
// A scroll view read from a .csb layout shows no scroll bar.
// createNodeFromTable gives a scroll view with the table applied through
// this reader's own applyOptionsTable.

#include "editor-support/studio/reader/LayoutReader.h"

namespace studio {

class ScrollViewReader : public LayoutReader {
    STUDIO_WIDGET_READER(ScrollViewReader);
};

} // namespace studio
