/*
 * Builds menu items from a string by making a system-font Label and passing it to the setup
 * inherited from the label item. A process-wide font name and size are copied into an item while
 * it is initialised, so they have to be set before create to affect it. The per-item setters
 * change the item's own copy and its label together, then resize the item to match the new text
 * extent.
 */
#include "2d/menus/MenuItemFont.h"

#include "2d/text/Label.h"

#include <new>

namespace e2d {

namespace {
int s_menuItemFontSize = MenuItemFont::kDefaultFontSize;
// Whether someone named the class-wide font: until then the default is a
// stand-in, which falls back to another font without a line in the log.
bool s_menuItemFontNameGiven = false;

std::string& menuItemFontName()
{
    // Built on the first call, so static initialisers elsewhere can use the name whatever order
    // they run in.
    static std::string name = MenuItemFont::kDefaultFontName;
    return name;
}
} // namespace

void MenuItemFont::setFontSize(int size)
{
    s_menuItemFontSize = size;
}

int MenuItemFont::getFontSize()
{
    return s_menuItemFontSize;
}

void MenuItemFont::setFontName(const std::string& name)
{
    menuItemFontName() = name;
    s_menuItemFontNameGiven = true;
}

const std::string& MenuItemFont::getFontName()
{
    return menuItemFontName();
}

MenuItemFont* MenuItemFont::create(const std::string& text)
{
    return create(text, ccMenuCallback());
}

MenuItemFont* MenuItemFont::create(const std::string& text, const ccMenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemFont();
    if (!item)
        return nullptr;
    item->initWithString(text, callback);
    item->autorelease();
    return item;
}

MenuItemFont::~MenuItemFont() = default;

bool MenuItemFont::initWithString(const std::string& text, const ccMenuCallback& callback)
{
    _fontName = menuItemFontName();
    _fontSize = s_menuItemFontSize;
    Label* label = Label::createWithSystemFont(text, _fontName, static_cast<float>(_fontSize), Size::ZERO,
                                               TextHAlignment::LEFT, TextVAlignment::TOP);
    if (label)
        label->nameSystemFont(_fontName, s_menuItemFontNameGiven);
    return initWithLabel(label, callback);
}

void MenuItemFont::setFontSizeObj(int size)
{
    _fontSize = size;
    // setLabel accepts any node, so the label may not be a Label; in that case only the stored
    // size changes.
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontSize(static_cast<float>(size));
        setContentSize(label->getContentSize());
    }
}

void MenuItemFont::setFontNameObj(const std::string& name)
{
    _fontName = name;
    if (auto* label = dynamic_cast<Label*>(_label)) {
        label->setSystemFontName(name);
        setContentSize(label->getContentSize());
    }
}

} // namespace e2d
