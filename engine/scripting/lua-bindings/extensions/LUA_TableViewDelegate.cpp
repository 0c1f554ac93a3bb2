/*
 * Turns a table view's scroll and cell callbacks into script events. Each callback passes its view
 * and a handler type to one shared function, which looks up the script handler registered for that
 * pair and sends the event through the Lua engine. Callbacks reach this object once installOn has
 * made it the table's delegate; the destructor undoes that link.
 */
#include "scripting/lua-bindings/extensions/LUA_TableViewDelegate.h"

#include "base/ScriptEvent.h"
#include "extensions/TableView.h"
#include "extensions/TableViewCell.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"

namespace e2d {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// The scroll reports carry no value, the cell reports the cell; a null cell
// reports nothing.
void reportToTableHandler(Ref* view, HandlerType type, extension::TableViewCell* cell, bool withCell)
{
    // The flag tells an absent cell from an unneeded one: a scroll passes null with false and goes
    // on, a touch passing null with true stops here.
    if (!view || (withCell && !cell))
        return;
    if (ScriptHandlerMgr::getInstance()->getObjectHandler(view, type) == 0)
        return;
    // The cell becomes a Ref pointer before its type is erased, so whoever reads the void pointer
    // must cast it back to Ref, not to the cell class.
    LuaTableViewEventRecord record{withCell ? static_cast<void*>(static_cast<Ref*>(cell)) : nullptr};
    // The data points at the record on this stack frame, so both are valid only during the call
    // below.
    BasicScriptEventData data(view, &record);
    LuaEngine::getInstance()->handleEvent(static_cast<int>(type), &data);
}

} // namespace

LUA_TableViewDelegate::~LUA_TableViewDelegate()
{
    // Comparing with this leaves a delegate set later by someone else in place.
    if (_table && _table->getReferenceCount() > 0 && _table->getDelegate() == this)
        _table->setDelegate(nullptr);
}

void LUA_TableViewDelegate::installOn(extension::TableView* table)
{
    _table = table;
    table->setDelegate(this);
}

void LUA_TableViewDelegate::scrollViewDidScroll(extension::ScrollView* view)
{
    reportToTableHandler(view, HandlerType::SCROLLVIEW_SCROLL, nullptr, false);
}

void LUA_TableViewDelegate::scrollViewDidZoom(extension::ScrollView* view)
{
    reportToTableHandler(view, HandlerType::SCROLLVIEW_ZOOM, nullptr, false);
}

void LUA_TableViewDelegate::tableCellTouched(extension::TableView* table, extension::TableViewCell* cell)
{
    reportToTableHandler(table, HandlerType::TABLECELL_TOUCHED, cell, true);
}

void LUA_TableViewDelegate::tableCellHighlight(extension::TableView* table, extension::TableViewCell* cell)
{
    reportToTableHandler(table, HandlerType::TABLECELL_HIGHLIGHT, cell, true);
}

void LUA_TableViewDelegate::tableCellUnhighlight(extension::TableView* table, extension::TableViewCell* cell)
{
    reportToTableHandler(table, HandlerType::TABLECELL_UNHIGHLIGHT, cell, true);
}

void LUA_TableViewDelegate::tableCellWillRecycle(extension::TableView* table, extension::TableViewCell* cell)
{
    reportToTableHandler(table, HandlerType::TABLECELL_WILL_RECYCLE, cell, true);
}

} // namespace e2d
