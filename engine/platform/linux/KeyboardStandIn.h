#pragma once
// This platform has no on-screen keyboard, yet text fields and edit boxes lay
// themselves out around one. The stand-in pretends a keyboard covers the
// bottom kHeightShare of the view: opening the text-input state posts
// will-show then did-show, closing it will-hide then did-hide, each with the
// keyboard's frame before and after a kAnimationSeconds slide from below the
// view's bottom edge. The frames reach IMEDispatcher in design units with the
// origin at the bottom left, converted the same way a real keyboard's frames
// would be, so text controls behave as they would over a real one.
//
// Moving the view out of the keyboard's way is recorded as an upward offset
// (view points) for the caller to read; the surface itself does not move.
// Main thread only.

#include "base/events/IMEDelegate.h"
#include "math/Rect.h"

namespace e2d {

class GLView;

class KeyboardStandIn {
public:
    static constexpr float kHeightShare = 0.4f;
    static constexpr float kAnimationSeconds = 0.25f;
    // The caret sits this many points above the keyboard's top edge.
    static constexpr int kSmallSystemFontSize = 12;

    explicit KeyboardStandIn(GLView& view) : _view(view) {}

    // No-op while already shown, so every opening is heard exactly once.
    void show();
    // No-op while not shown.
    void hide();

    // A keyboard's frames given in view points with the origin at the top
    // left, as design units with the origin at the bottom left.
    IMEKeyboardNotificationInfo toDesignUnits(const Rect& beginInView, const Rect& endInView, double duration) const;

    // Moves the view up by `distance` design units (negative counts as 0;
    // 0 puts the view back where it was made). No animation runs here.
    void moveViewForKeyboard(float duration, float distance);
    // A newly focused field needs the will-show handling again: re-posts the
    // last will-show, if any.
    void repostWillShow();

    bool isShown() const { return _shown; }
    // Where the text system is told the caret is; zero while hidden.
    const Rect& getCaretRect() const { return _caretRect; }
    // How far up (view points) the view stands from where it was made.
    float getViewOffset() const { return _viewOffset; }
    float getLastMoveDuration() const { return _lastMoveDuration; }

private:
    Rect shownFrameInView() const;
    Rect hiddenFrameInView() const;
    float viewHeightInPoints() const;

    GLView& _view;
    bool _shown = false;
    bool _haveWillShow = false;
    IMEKeyboardNotificationInfo _lastWillShow{};
    Rect _caretRect;
    float _viewOffset = 0.0f;
    float _lastMoveDuration = 0.0f;
};

} // namespace e2d
