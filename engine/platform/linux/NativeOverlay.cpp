#include "platform/linux/NativeOverlay.h"

#include "platform/GLView.h"

#include <algorithm>
#include <vector>

namespace e2d {

namespace {

// Views on the GL surface, in the order they were put there. Process-wide:
// the views may outlive the GL view (a program ends the view first).
std::vector<NativeOverlay*>& nativeOverlayList()
{
    static std::vector<NativeOverlay*> s_overlays;
    return s_overlays;
}

} // namespace

NativeOverlay::~NativeOverlay()
{
    removeFromView();
}

void NativeOverlay::addToView()
{
    if (_onView)
        return;
    nativeOverlayList().push_back(this);
    _onView = true;
}

void NativeOverlay::removeFromView()
{
    if (!_onView)
        return;
    auto& list = nativeOverlayList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    _onView = false;
}

bool NativeOverlay::anyOnView()
{
    return !nativeOverlayList().empty();
}

void NativeOverlay::paintAll(NativeViewPainter& painter, const GLView& view)
{
    // A copy: painting never changes the list, but a view must not be able
    // to break the walk if it ever does.
    std::vector<NativeOverlay*> list = nativeOverlayList();
    for (NativeOverlay* overlay : list)
        if (!overlay->_hidden)
            overlay->paint(painter, view);
}

void NativeOverlay::tickAll()
{
    // Ticks report to widgets, which may take views off or put new ones on;
    // only views still on the surface are ticked.
    std::vector<NativeOverlay*> list = nativeOverlayList();
    for (NativeOverlay* overlay : list) {
        auto& current = nativeOverlayList();
        if (std::find(current.begin(), current.end(), overlay) != current.end())
            overlay->tick();
    }
}

bool NativeOverlay::offerKey(int keyCode)
{
    std::vector<NativeOverlay*> list = nativeOverlayList();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->_hidden && (*it)->keyPressed(keyCode))
            return true;
    return false;
}

NativeOverlay* NativeOverlay::firstResponder()
{
    for (NativeOverlay* overlay : nativeOverlayList())
        if (overlay->isFirstResponder())
            return overlay;
    return nullptr;
}

Rect NativeOverlay::frameInPixels(const GLView& view) const
{
    float scale = view.getContentScaleFactor();
    if (!(scale > 0.0f))
        scale = 1.0f;
    float surfaceHeight = view.getFrameSize().height;
    Rect pixels(_frame.origin.x * scale, 0.0f, _frame.size.width * scale, _frame.size.height * scale);
    pixels.origin.y = surfaceHeight - (_frame.origin.y + _frame.size.height) * scale;
    return pixels;
}

} // namespace e2d
