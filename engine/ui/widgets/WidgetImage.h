#pragma once
// The image step shared by the widgets that load named images (Button,
// AbstractCheckButton, Slider, LoadingBar): the check that the image is
// there, and the load into a sprite. Free functions, not seen by scripts.

#include "ui/core/Widget.h"

#include <string>

namespace e2d {

class Sprite;

namespace ui {

// Whether the named image is there: a file for LOCAL, a sprite frame of the
// cache for PLIST; an empty name and any other type count as there. A
// missing one is logged as "<owner>::<setter> refused: no image "<name>""
// (or "no sprite frame").
bool widgetImageExists(const std::string& name, Widget::TextureType texType, const char* owner, const char* setter);

// Gives the sprite the named image: the file's texture for LOCAL, the
// cached sprite frame for PLIST; any other type loads nothing.
void loadWidgetImage(Sprite* sprite, const std::string& name, Widget::TextureType texType);

} // namespace ui
} // namespace e2d
