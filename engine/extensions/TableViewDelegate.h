#pragma once
// What a table view tells its owner besides scrolling and zooming: touched
// and (un)highlighted cells, and cells about to be recycled. Empty by
// default.

#include "extensions/ScrollViewDelegate.h"

namespace e2d {
namespace extension {

class TableView;
class TableViewCell;

class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual void tableCellTouched(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellHighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellUnhighlight(TableView* /*table*/, TableViewCell* /*cell*/) {}
    virtual void tableCellWillRecycle(TableView* /*table*/, TableViewCell* /*cell*/) {}
};

} // namespace extension
} // namespace e2d
