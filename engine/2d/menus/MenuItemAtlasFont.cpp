#include "2d/menus/MenuItemAtlasFont.h"

#include "2d/text/LabelAtlas.h"

#include <new>

namespace e2d {

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap)
{
    return create(text, charMapFile, itemWidth, itemHeight, startCharMap, ccMenuCallback());
}

MenuItemAtlasFont* MenuItemAtlasFont::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                                             int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemAtlasFont();
    if (!item)
        return nullptr;
    if (!item->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap, callback)) {
        delete item;
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemAtlasFont::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                       int itemHeight, char startCharMap, const ccMenuCallback& callback)
{
    LabelAtlas* label = LabelAtlas::create();
    if (!label || !label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap))
        return false;
    return initWithLabel(label, callback);
}

} // namespace e2d
