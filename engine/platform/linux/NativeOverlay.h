#pragma once
// Base of this port's native views (text input, web, video). Each stands for
// a platform view laid over the GL surface: while it is on the view
// (addToView) the GL view paints it over every frame just before the swap,
// and ticks it as it polls its events, the way a platform delivers its
// views' notifications on the main run loop. Views are painted in the order
// they were put on the view. Editing keys (arrows, home, end, forward
// delete) go to the views as a window system hands them to its focused
// control: the latest view put on the surface is asked first. A text control
// being edited holds the keyboard (it is the first responder); the GL view
// asks it to give the keyboard up when a touch begins elsewhere on the
// surface (see GLViewImpl). Main thread only.

#include "math/Rect.h"

namespace e2d {

class GLView;
class NativeViewPainter;

class NativeOverlay {
public:
    NativeOverlay() = default;
    virtual ~NativeOverlay();
    NativeOverlay(const NativeOverlay&) = delete;
    NativeOverlay& operator=(const NativeOverlay&) = delete;

    // Puts the view over the GL surface, or takes it off; idempotent.
    void addToView();
    void removeFromView();
    bool isOnView() const { return _onView; }

    // Paints every view on the GL surface that is not hidden.
    static void paintAll(NativeViewPainter& painter, const GLView& view);
    // Lets every view on the GL surface deliver what is due.
    static void tickAll();
    static bool anyOnView();
    // Offers a pressed key (an EventKeyboard::KeyCode number) to the views
    // on the GL surface, latest first; true when one of them used it.
    static bool offerKey(int keyCode);
    // The first view on the GL surface, in the order they were put there,
    // that holds the keyboard; null when none does.
    static NativeOverlay* firstResponder();

    // Only a text control being edited holds the keyboard.
    virtual bool isFirstResponder() const { return false; }
    // Gives the keyboard up, ending the editing; nothing for a view that
    // does not hold it.
    virtual void resignFirstResponder() {}

    // Frame in GL-view points, origin top left.
    void setOverlayFrame(const Rect& frame) { _frame = frame; }
    const Rect& getOverlayFrame() const { return _frame; }
    void setHidden(bool hidden) { _hidden = hidden; }
    bool isHidden() const { return _hidden; }

    // The frame in surface pixels with the origin at the bottom left.
    Rect frameInPixels(const GLView& view) const;

protected:
    virtual void paint(NativeViewPainter& painter, const GLView& view) = 0;
    virtual void tick() {}
    // A pressed key; true when the view used it.
    virtual bool keyPressed(int /*keyCode*/) { return false; }

private:
    Rect _frame;
    bool _hidden = true;
    bool _onView = false;
};

} // namespace e2d
