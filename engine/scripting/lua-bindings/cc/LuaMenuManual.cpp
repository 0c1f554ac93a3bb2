// Menus for scripts: the tap handler of menu items, the item creators that
// take a varying number of arguments, and menus made from and laid out by
// lists of arguments.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "2d/menus/Menu.h"
#include "2d/menus/MenuItem.h"
#include "2d/menus/MenuItemFont.h"
#include "2d/menus/MenuItemImage.h"
#include "2d/menus/MenuItemLabel.h"
#include "2d/menus/MenuItemSprite.h"
#include "2d/menus/MenuItemToggle.h"
#include "base/Value.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <string>

namespace e2d::manual {

namespace {

// Registering and unregistering must use the same type number, as the registry finds a tap handler
// by the item together with this type.
constexpr int kMenuTapHandlerType = static_cast<int>(ScriptHandlerMgr::HandlerType::MENU_CLICKED);

// A file name or text argument: nil, and any value without a text form,
// read as the empty string.
std::string menuTextAt(lua_State* L, int index)
{
    // The text is copied into a std::string, so the result does not depend on the Lua value
    // staying on the stack.
    return tolua_tostring(L, index, "");
}

// The menu items among the arguments from index 2 on, in order; other
// values are skipped.
Vector<MenuItem*> menuItemArguments(lua_State* L)
{
    Vector<MenuItem*> items;
    // Index 1 holds the class table, so the items start at 2. With the arguments a, 5, b, where a
    // and b are menu items, the list becomes a, b: the number yields a null object and leaves no
    // gap.
    for (int i = 2; i <= lua_gettop(L); ++i) {
        if (MenuItem* item = object<MenuItem>(L, i, "cc.MenuItem")) {
            items.pushBack(item);
        }
    }
    return items;
}

// alignItemsInRows / alignItemsInColumns: one count per row or column.
template <void (Menu::*Align)(const ValueVector&)>
int alignMenuItems(lua_State* L, const char* scriptName, const char* countMessage)
{
    // The align method is a template argument, so rows and columns share this code and differ only
    // in the method called and the texts passed in.
    const int argc = argumentCount(L);
    if (argc < 1) {
        // The message is a format string with two %d places, filled with the count received and
        // the minimum of 1.
        return luaL_error(L, countMessage, argc, 1);
    }
    Menu* menu = self<Menu>(L, "cc.Menu", scriptName);
    ValueVector counts;
    // The menu is laid out only if the arguments could be read as a list; otherwise it keeps its
    // present layout. The call with 2, 3 passes a list of those two counts.
    if (readLuaVariadicValueVector(L, argc, &counts)) {
        (menu->*Align)(counts);
    }
    return 0;
}

} // namespace

int lua_e2d_MenuItem_registerScriptTapHandler(lua_State* L)
{
    const char* name = "cc.MenuItem:registerScriptTapHandler";
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, name, argc, 1);
    }
    MenuItem* item = self<MenuItem>(L, "cc.MenuItem", name);
    // Only the record of item, handler and type is made here; unlike the input listeners, the item
    // gets no new callback from this function.
    ScriptHandlerMgr::getInstance()->registerScriptHandler(item, takeHandler(L, 2), kMenuTapHandlerType);
    return 0;
}

int lua_e2d_MenuItem_unregisterScriptTapHandler(lua_State* L)
{
    const char* name = "cc.MenuItem:unregisterScriptTapHandler";
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, name, argc, 0);
    }
    // The item is needed only as the key of the record to remove; its other settings are not
    // touched.
    MenuItem* item = self<MenuItem>(L, "cc.MenuItem", name);
    ScriptHandlerMgr::getInstance()->unregisterScriptHandler(item, kMenuTapHandlerType);
    return 0;
}

int lua_e2d_MenuItemImage_create(lua_State* L)
{
    const int argc = argumentCount(L);
    MenuItemImage* item = nullptr;
    // Accepts no arguments, two or three, and picks the matching overload; a single argument is
    // refused like four or more. Since nil reads as empty text, a script can pass nil for a name
    // to keep the later ones in position.
    if (argc == 0) {
        item = MenuItemImage::create();
    } else if (argc == 2) {
        item = MenuItemImage::create(menuTextAt(L, 2), menuTextAt(L, 3));
    } else if (argc == 3) {
        item = MenuItemImage::create(menuTextAt(L, 2), menuTextAt(L, 3), menuTextAt(L, 4));
    } else {
        return countError(L, kCountF1, "cc.MenuItemImage:create", argc, 0);
    }
    pushObject(L, item, "cc.MenuItemImage");
    return 1;
}

int lua_e2d_MenuItemLabel_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, "cc.MenuItemLabel:create", argc, 1);
    }
    // An argument that is not a node arrives at create as null instead of raising an error here.
    pushObject(L, MenuItemLabel::create(object<Node>(L, 2, "cc.Node")), "cc.MenuItemLabel");
    return 1;
}

int lua_e2d_MenuItemFont_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF1, "cc.MenuItemFont:create", argc, 1);
    }
    pushObject(L, MenuItemFont::create(menuTextAt(L, 2)), "cc.MenuItemFont");
    return 1;
}

int lua_e2d_MenuItemSprite_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 2 && argc != 3) {
        return countError(L, kCountF1, "cc.MenuItemSprite:create", argc, 3);
    }
    // Index 4 is read only when a third argument was given. With two arguments the disabled node
    // is null, the same value that a third argument of another type produces.
    Node* disabled = argc == 3 ? object<Node>(L, 4, "cc.Node") : nullptr;
    pushObject(L, MenuItemSprite::create(object<Node>(L, 2, "cc.Node"), object<Node>(L, 3, "cc.Node"), disabled),
               "cc.MenuItemSprite");
    return 1;
}

int lua_e2d_MenuItemToggle_create(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc < 1) {
        return countError(L, kCountF1, "cc.MenuItemToggle:create", argc, 1);
    }
    // The toggle starts out empty and is filled afterwards, so it must be checked for null before
    // the first item is added.
    MenuItemToggle* toggle = MenuItemToggle::create();
    if (!toggle) {
        return 0;
    }
    for (MenuItem* item : menuItemArguments(L)) {
        toggle->addSubItem(item);
    }
    // Index 0 means the first menu item among the arguments, so the selection has to follow the
    // loop that adds them.
    toggle->setSelectedIndex(0);
    pushObject(L, toggle, "cc.MenuItemToggle");
    return 1;
}

int tolua_e2d_Menu_create(lua_State* L)
{
    // An empty stack means the function was called with a dot and no class table. The argument
    // count would then be -1, not 0, and the call would slip into the list branch below, so it is
    // refused first.
    if (lua_gettop(L) == 0) {
        return luaL_error(L, "create wrong number of arguments: %d, was expecting %d\n", -1, 0);
    }
    // Any argument selects the list form, even if none of them is a menu item; the list is then
    // empty.
    Menu* menu = argumentCount(L) == 0 ? Menu::create() : Menu::createWithArray(menuItemArguments(L));
    pushObject(L, menu, "cc.Menu");
    return 1;
}

int tolua_e2d_Menu_alignItemsInRows(lua_State* L)
{
    // The method is fixed at compile time, while the name is used for checking the menu and the
    // long text for a wrong argument count.
    return alignMenuItems<&Menu::alignItemsInRowsWithArray>(
        L, "cc.Menu:alignItemsInRows",
        "'alignItemsInRows' has wrong number of arguments in tolua_e2d_Menu_alignItemsInRows: %d, was expecting %d\n");
}

int tolua_e2d_Menu_alignItemsInColumns(lua_State* L)
{
    // Takes one count per column; calling it without any count raises the error, as it does for
    // rows.
    return alignMenuItems<&Menu::alignItemsInColumnsWithArray>(
        L, "cc.Menu:alignItemsInColumns",
        "'alignItemsInColumns' has wrong number of arguments in tolua_e2d_Menu_alignItemsInColumns: %d, was "
        "expecting %d\n");
}

} // namespace e2d::manual
