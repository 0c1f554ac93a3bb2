/*
 * Builds a menu item around a LabelAtlas: both create() forms lead to initWithString(), which
 * loads the label and then leaves the rest to initWithLabel().
 */
#include "2d/menus/MenuItemAtlasFont.h"

#include "2d/text/LabelAtlas.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap)
{
    // An empty callback is fine here, since MenuItem::activate() tests it before calling.
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, ccMenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    return initAutoreleased(new (std::nothrow) MenuItemAtlasFont(), [&](MenuItemAtlasFont* made) {
        return made->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, callback);
    });
}

bool MenuItemAtlasFont::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    LabelAtlas* label = LabelAtlas::create();
    // The label must have loaded before it is passed on; a failure here makes the initialiser
    // return false, and create() then yields null.
    if (!label || !label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap))
        return false;
    return initWithLabel(label, callback);
}

} // namespace e2d
