#pragma once
// What a scroll view tells its owner: every change of the content offset and
// every change of the zoom scale. Empty by default.

namespace e2d {
namespace extension {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* /*view*/) {}
    virtual void scrollViewDidZoom(ScrollView* /*view*/) {}
};

} // namespace extension
} // namespace e2d
