#pragma once
// A label item whose label is a character-map label (LabelAtlas).
// Main thread only.

#include "2d/menus/MenuItemLabel.h"

namespace e2d {

class MenuItemAtlasFont : public MenuItemLabel {
public:
    // Null when the character map cannot be loaded.
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap);
    static MenuItemAtlasFont* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                     int itemHeight, char startCharMap, const ccMenuCallback& callback);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        char startCharMap, const ccMenuCallback& callback);

protected:
    MenuItemAtlasFont() = default;
};

} // namespace e2d
