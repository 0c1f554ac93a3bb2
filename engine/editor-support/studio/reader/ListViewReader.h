#pragma once
// Reader of list views (options table CsbListViewOptions): the panel and
// scroll-view fields, then the list's direction, item gravity and margin
// between items.
// createNodeFromTable gives a list view with the table applied through this
// reader's own applyOptionsTable.

#include "editor-support/studio/reader/ScrollViewReader.h"

namespace studio {

class ListViewReader : public ScrollViewReader {
    STUDIO_WIDGET_READER(ListViewReader);
};

} // namespace studio
