#pragma once
// Reader of the char-map text widget (ui::TextAtlas): text, char-map image,
// cell size and start character reach the widget in one call, and only for
// a char map that is an image file (never a sprite frame). A .csb atlas text
// always takes the size of its rendered text.
// Its options table is a CsbTextAtlasOptions table.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextAtlasReader : public WidgetReader {
    STUDIO_WIDGET_READER(TextAtlasReader);
};

} // namespace studio
