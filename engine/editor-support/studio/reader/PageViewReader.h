#pragma once
// Reader of page views (options table CsbPageViewOptions): a page view is
// read exactly as a panel; its pages are its children in the file.
// createNodeFromTable gives a page view with the table applied through this
// reader's own applyOptionsTable.

#include "editor-support/studio/reader/LayoutReader.h"

namespace studio {

class PageViewReader : public LayoutReader {
    STUDIO_NODE_READER(PageViewReader);
};

} // namespace studio
