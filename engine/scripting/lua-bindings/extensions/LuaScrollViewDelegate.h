#pragma once
// The delegate a script installs on a scroll view ("setDelegate" of
// cc.ScrollView): it forwards scrolling and zooming to the script handlers
// registered on the view (handler types 21 and 22), each called with one
// argument, the empty string. Owned by the view's user object. Main thread
// only.

#include "base/Ref.h"
#include "extensions/ScrollViewDelegate.h"

namespace e2d {

class LuaScrollViewDelegate : public Ref, public extension::ScrollViewDelegate {
public:
    // Takes itself off the view it was installed on when that view still
    // lives and still points here.
    ~LuaScrollViewDelegate() override;

    void scrollViewDidScroll(extension::ScrollView* view) override;
    void scrollViewDidZoom(extension::ScrollView* view) override;

    // Makes this the view's delegate and remembers the view.
    void installOn(extension::ScrollView* view);

private:
    extension::ScrollView* _view = nullptr;
};

} // namespace e2d
