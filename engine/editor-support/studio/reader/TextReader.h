#pragma once
// Reader of the single-style text widget (ui::Text): font file or name, size,
// text (or its localisation key), text area, alignments, touch zoom,
// outline and shadow, on the four roads of the widget readers. The common
// colour of a .csb widget goes to the letters, not the node.
// Its options table is a CsbTextOptions table.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextReader : public WidgetReader {
    STUDIO_WIDGET_READER(TextReader);
};

} // namespace studio
