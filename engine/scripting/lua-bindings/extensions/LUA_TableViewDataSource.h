#pragma once
// The data source a script gives a table view (cc.TableView:create and
// "setDataSource"): the table's questions go to the script handlers
// registered on the view, with results: type 27 (view, index) -> width,
// height; type 28 (view, index) -> cell; type 29 (view) -> count. Without a
// handler the answers are a zero size, no cell and no rows. Kept in the
// view's user-object dictionary under "TableViewDataSource". Main thread
// only.

#include "base/Ref.h"
#include "extensions/TableViewDataSource.h"

namespace e2d {

class LUA_TableViewDataSource : public Ref, public extension::TableViewDataSource {
public:
    // Takes itself off the table it was installed on when that table still
    // lives and still asks it.
    ~LUA_TableViewDataSource() override;

    Size tableCellSizeForIndex(extension::TableView* table, std::int64_t idx) override;
    extension::TableViewCell* tableCellAtIndex(extension::TableView* table, std::int64_t idx) override;
    std::int64_t numberOfCellsInTableView(extension::TableView* table) override;

    // Makes this the table's data source and remembers the table.
    void installOn(extension::TableView* table);

private:
    extension::TableView* _table = nullptr;
};

} // namespace e2d
