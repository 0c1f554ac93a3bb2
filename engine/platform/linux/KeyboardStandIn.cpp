/*
 * Builds the frames of a pretended keyboard from the view's current size and scale, converts them
 * to design units and posts them through the shared IMEDispatcher. show() and hide() use the same
 * two frames in opposite order, and the shown flag makes them alternate. show() also keeps its
 * will-show record, which repostWillShow() sends again, and derives the caret rectangle from the
 * final frame.
 */
#include "platform/linux/KeyboardStandIn.h"

#include "base/events/IMEDispatcher.h"
#include "platform/GLView.h"

namespace e2d {

float KeyboardStandIn::viewHeightInPoints() const
{
    // A content scale of zero or less counts as 1, so the height stays finite.
    float scale = _view.getContentScaleFactor();
    return _view.getFrameSize().height / (scale > 0.0f ? scale : 1.0f);
}

Rect KeyboardStandIn::shownFrameInView() const
{
    float scale = _view.getContentScaleFactor();
    float width = _view.getFrameSize().width / (scale > 0.0f ? scale : 1.0f);
    float height = viewHeightInPoints();
    // A view 600 points high gives a keyboard of 240 whose top edge is at y = 360, counted from
    // the top.
    float keyboard = height * kHeightShare;
    return Rect(0.0f, height - keyboard, width, keyboard);
}

Rect KeyboardStandIn::hiddenFrameInView() const
{
    // Just below the bottom edge: the keyboard slides in from there.
    Rect frame = shownFrameInView();
    frame.origin.y = viewHeightInPoints();
    return frame;
}

IMEKeyboardNotificationInfo KeyboardStandIn::toDesignUnits(const Rect& beginInView, const Rect& endInView,
                                                           double duration) const
{
    Rect begin = beginInView;
    Rect end = endInView;
    float viewHeight = viewHeightInPoints();
    // Flips to a bottom-left origin: in a view 600 high, a 240-high keyboard at y = 360 lands at
    // 0, and the hidden one at y = 600 lands at -240.
    for (Rect* r : {&begin, &end})
        r->origin.y = viewHeight - r->origin.y - r->size.height;

    float contentScale = _view.getContentScaleFactor();
    for (Rect* r : {&begin, &end}) {
        r->origin.x *= contentScale;
        r->origin.y *= contentScale;
        r->size.width *= contentScale;
        r->size.height *= contentScale;
    }

    // A viewport reaching below the surface (cropping policies) hides part of
    // the design area behind the bottom edge; the keyboard covers that too.
    float viewportY = _view.getViewPortRect().origin.y;
    if (viewportY < 0.0f) {
        begin.origin.y += viewportY;
        begin.size.height -= viewportY;
        end.size.height -= viewportY;
    }

    float scaleX = _view.getScaleX();
    float scaleY = _view.getScaleY();
    for (Rect* r : {&begin, &end}) {
        r->origin.x /= scaleX;
        r->size.width /= scaleX;
        r->origin.y /= scaleY;
        r->size.height /= scaleY;
    }

    IMEKeyboardNotificationInfo info{};
    info.begin = begin;
    info.end = end;
    info.duration = static_cast<float>(duration);
    return info;
}

void KeyboardStandIn::show()
{
    if (_shown)
        return;
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    IMEKeyboardNotificationInfo info = toDesignUnits(hiddenFrameInView(), shownFrameInView(), kAnimationSeconds);
    // Stored before the dispatch, so a handler that calls repostWillShow() already finds this
    // opening's record.
    _lastWillShow = info;
    _haveWillShow = true;
    dispatcher->dispatchKeyboardWillShow(info);

    // Worked out afresh, since will-show handlers may have edited the record or changed the view's
    // scales.
    info = toDesignUnits(hiddenFrameInView(), shownFrameInView(), kAnimationSeconds);
    dispatcher->dispatchKeyboardDidShow(info);
    _caretRect = info.end;
    // With all scales at 1 and a view 600 high this is 600 - (0 + 240 + 12) = 348, twelve above
    // the keyboard's top edge at 360.
    _caretRect.origin.y = viewHeightInPoints() - (info.end.origin.y + info.end.size.height + kSmallSystemFontSize);
    _caretRect.size.height = 0.0f;
    _shown = true;
}

void KeyboardStandIn::hide()
{
    if (!_shown)
        return;
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    IMEKeyboardNotificationInfo info = toDesignUnits(shownFrameInView(), hiddenFrameInView(), kAnimationSeconds);
    dispatcher->dispatchKeyboardWillHide(info);

    info = toDesignUnits(shownFrameInView(), hiddenFrameInView(), kAnimationSeconds);
    // Cleared before the dispatch, so did-hide handlers already read a zero caret.
    _caretRect = Rect::ZERO;
    dispatcher->dispatchKeyboardDidHide(info);
    _shown = false;
}

void KeyboardStandIn::moveViewForKeyboard(float duration, float distance)
{
    float contentScale = _view.getContentScaleFactor();
    _lastMoveDuration = duration;
    // Written so that NaN also counts as no distance.
    float up = distance > 0.0f ? distance : 0.0f;
    // Design units become pixels, then view points: 100 units at a scale of 1.5 and a content
    // scale of 2 give 75. The offset is replaced, not added to, so repeated calls do not pile up.
    _viewOffset = up * _view.getScaleY() / (contentScale > 0.0f ? contentScale : 1.0f);
}

void KeyboardStandIn::repostWillShow()
{
    if (!_haveWillShow)
        return;
    // Delegates may edit the record they are handed; the stored one stays as posted.
    IMEKeyboardNotificationInfo info = _lastWillShow;
    IMEDispatcher::sharedDispatcher()->dispatchKeyboardWillShow(info);
}

} // namespace e2d
