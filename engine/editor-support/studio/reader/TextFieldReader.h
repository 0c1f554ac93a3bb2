#pragma once
// Reader of the one-line text input widget (ui::TextField): placeholder,
// text (or its localisation key; only its first line), font, maximum length,
// password mode and touch area. A .csb field always keeps the size of its
// common options and breaks lines anywhere.
// Its options table is a CsbTextFieldOptions table.

#include "editor-support/studio/reader/WidgetReader.h"

namespace studio {

class TextFieldReader : public WidgetReader {
    STUDIO_WIDGET_READER(TextFieldReader);
};

} // namespace studio
