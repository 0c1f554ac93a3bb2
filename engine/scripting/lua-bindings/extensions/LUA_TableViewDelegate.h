#pragma once
// The delegate a script installs on a table view ("setDelegate" of
// cc.TableView): scrolling, zooming and the cell reports go to the script
// handlers registered on the view (handler types 21 to 26) through
// LuaEngine::handleEvent, which pushes the view and, for cell reports, the
// cell. Kept in the view's user-object dictionary under
// "TableViewDelegate". Main thread only.

#include "base/Ref.h"
#include "extensions/TableViewDelegate.h"

namespace e2d {

class LUA_TableViewDelegate : public Ref, public extension::TableViewDelegate {
public:
    // Takes itself off the table it was installed on when that table still
    // lives and still points here.
    ~LUA_TableViewDelegate() override;

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;
    void tableCellTouched(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellHighlight(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellUnhighlight(extension::TableView* table, extension::TableViewCell* cell) override;
    void tableCellWillRecycle(extension::TableView* table, extension::TableViewCell* cell) override;

    // Makes this the table's delegate and remembers the table.
    void installOn(extension::TableView* table);

private:
    extension::TableView* _table = nullptr;
};

} // namespace e2d
