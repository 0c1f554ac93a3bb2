#pragma once
// Reader of image widgets (options table CsbImageViewOptions): the image (a
// file, or a sprite frame already in the cache) and nine-slice scaling with
// its size and cap insets, on top of the common widget options.
// createNodeFromTable gives an image widget with the table applied.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class ImageViewReader : public WidgetReader {
    STUDIO_WIDGET_READER(ImageViewReader);
};

} // namespace studio
