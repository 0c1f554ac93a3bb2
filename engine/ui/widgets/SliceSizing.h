#pragma once

#include "ui/core/Widget.h"

namespace e2d {
namespace ui {

// Size handling shared by the widgets whose images can be drawn in nine
// slices (ImageView, LoadingBar, Slider, Button). A sliced image always
// follows the widget's size, so ignoring the size is refused while slicing
// is on; what was asked last is kept in wantedIgnore and comes back when
// slicing is turned off.

// The body of such a widget's ignoreContentAdaptWithSize.
inline void ignoreSizeUnlessSliced(Widget& widget, bool sliced, bool& wantedIgnore, bool ignore)
{
    if (sliced && ignore)
        return;
    widget.Widget::ignoreContentAdaptWithSize(ignore);
    wantedIgnore = ignore;
}

// Called once slicing has been switched: on, the size is followed from now
// on (the earlier wish is kept); off, the earlier wish comes back.
inline void followSizeWhileSliced(Widget& widget, bool sliced, bool& wantedIgnore)
{
    if (sliced) {
        const bool ignoreBefore = widget.isIgnoreContentAdaptWithSize();
        widget.ignoreContentAdaptWithSize(false);
        wantedIgnore = ignoreBefore;
    } else {
        widget.ignoreContentAdaptWithSize(wantedIgnore);
    }
}

// The start of a clone: the model's kept wish, then its slicing.
template <class SlicedWidget>
void copySlicing(SlicedWidget& widget, bool& wantedIgnore, bool modelWantedIgnore, bool modelSliced)
{
    wantedIgnore = modelWantedIgnore;
    widget.setScale9Enabled(modelSliced);
}

} // namespace ui
} // namespace e2d
