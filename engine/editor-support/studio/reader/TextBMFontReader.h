#pragma once
// Reader of the bitmap-font text widget (ui::TextBMFont): the .fnt file and
// the text (or its localisation key). A .csb label's size always follows its
// text; a .fnt file that builds no font atlas leaves the label without font.
// Its options table is a CsbTextBMFontOptions table.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextBMFontReader : public WidgetReader {
    STUDIO_WIDGET_READER(TextBMFontReader);
};

} // namespace studio
