#include "scripting/lua-bindings/extensions/LUA_TableViewDataSource.h"

#include "base/ScriptEvent.h"
#include "extensions/TableView.h"
#include "extensions/TableViewCell.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaEventRecords.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <cmath>

namespace e2d {

namespace {

using HandlerType = ScriptHandlerMgr::HandlerType;

// Asks the view's handler of the type; `read` takes the results off the
// stack. Nothing is asked without a view or a handler.
void askTableHandler(extension::TableView* table, HandlerType type, std::int64_t* index, int results,
                     const LuaEngine::ResultReader& read)
{
    Ref* view = static_cast<Ref*>(table);
    if (!table || ScriptHandlerMgr::getInstance()->getObjectHandler(view, type) == 0)
        return;
    LuaTableViewEventRecord record{index};
    BasicScriptEventData data(view, &record);
    LuaEngine::getInstance()->handleEvent(static_cast<int>(type), &data, results, read);
}

// A number result (a numeric string too); 0 for anything else.
double resultNumber(lua_State* L, int index)
{
    double value = 0;
    if (!luagen::readNumber(L, index, &value) || !std::isfinite(value))
        return 0;
    return value;
}

} // namespace

LUA_TableViewDataSource::~LUA_TableViewDataSource()
{
    if (_table && _table->getReferenceCount() > 0 && _table->getDataSource() == this)
        _table->setDataSource(nullptr);
}

void LUA_TableViewDataSource::installOn(extension::TableView* table)
{
    _table = table;
    table->setDataSource(this);
}

Size LUA_TableViewDataSource::tableCellSizeForIndex(extension::TableView* table, std::int64_t idx)
{
    Size size;
    askTableHandler(table, HandlerType::TABLECELL_SIZE_FOR_INDEX, &idx, 2, [&size](lua_State* L, int) {
        // The last result is the height, the one before it the width.
        size.height = static_cast<float>(resultNumber(L, -1));
        lua_pop(L, 1);
        size.width = static_cast<float>(resultNumber(L, -1));
        lua_pop(L, 1);
    });
    return size;
}

extension::TableViewCell* LUA_TableViewDataSource::tableCellAtIndex(extension::TableView* table, std::int64_t idx)
{
    extension::TableViewCell* cell = nullptr;
    askTableHandler(table, HandlerType::TABLECELL_AT_INDEX, &idx, 1, [&cell](lua_State* L, int) {
        cell = manual::object<extension::TableViewCell>(L, -1, "cc.TableViewCell");
        lua_pop(L, 1);
    });
    return cell;
}

std::int64_t LUA_TableViewDataSource::numberOfCellsInTableView(extension::TableView* table)
{
    std::int64_t count = 0;
    askTableHandler(table, HandlerType::TABLEVIEW_NUMS_OF_CELLS, nullptr, 1, [&count](lua_State* L, int) {
        // Truncated toward zero, kept inside what the integer type holds.
        constexpr double kLimit = 9.0e15;
        const double value = std::fmax(-kLimit, std::fmin(kLimit, resultNumber(L, -1)));
        lua_pop(L, 1);
        count = static_cast<std::int64_t>(std::trunc(value));
    });
    return count;
}

} // namespace e2d
