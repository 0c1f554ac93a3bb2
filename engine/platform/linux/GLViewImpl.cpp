/*
 * Joins a GL surface, windowed or headless, to the engine. The surface reports input and size
 * changes to the view as its input sink, and the view turns them into touches, mouse and key
 * events and text for the IME dispatcher. The left mouse button and real fingers share one path
 * through deliverTouches, which first takes out the touches that belong to a native text control.
 * On the output side, swapBuffers paints the native views over the frame before showing it. Most
 * methods accept a view without a surface and then do nothing or answer false.
 */
#include "platform/linux/GLViewImpl.h"

#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventKeyboard.h"
#include "base/events/IMEDispatcher.h"
#include "platform/FrameDriver.h"
#include "platform/PlatformDirectorSeam.h"
#include "platform/linux/GCControllerConnectionEventHandler.h"
#include "platform/linux/NativeOverlay.h"
#include "platform/linux/WindowBackend.h"

#include <algorithm>
#include <malloc.h>

namespace e2d {

namespace {

// The left mouse button acts as one finger with this fixed id; onTouches shifts the ids of real
// fingers by kFingerIdBase.
constexpr intptr_t kMouseTouchId = 1;
// Left, right, middle and the two side buttons.
constexpr int kMouseButtons = 5;

// Surrogates and values past U+10FFFF give no text.
std::string glviewimplUtf8(std::uint32_t cp)
{
    std::string out;
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF ||
        !StringUtils::UTF32ToUTF8(std::u32string(1, static_cast<char32_t>(cp)), out))
        return std::string();
    return out;
}

// A software GL driver allocates and frees its per-frame scene memory every
// frame. With the allocator's default policy the freed top of the heap goes
// back to the system after each frame and every page is faulted in again on
// the next one, which costs more than drawing the frame. Rendering processes
// keep up to this much freed heap for reuse instead. Setting it also stops
// the allocator from raising its mapping threshold as big blocks come and go,
// so blocks up to kHeapBlockBytes are placed on the heap from the start
// (glibc's largest accepted value); bigger ones are rare and still mapped.
constexpr int kKeptFreeHeapBytes = 64 * 1024 * 1024;
constexpr int kHeapBlockBytes = 32 * 1024 * 1024;

void keepFreedHeapForFrames()
{
    // Once per process; an allocator that refuses (a sanitizer's) says so once.
    static const bool kept = [] {
        // mallopt returns 1 on success. If the trim threshold is refused, the mapping threshold is
        // not tried.
        const bool accepted =
            mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes) == 1 && mallopt(M_MMAP_THRESHOLD, kHeapBlockBytes) == 1;
        if (!accepted)
            log("GLViewImpl: the allocator refused the kept-heap setting; frames may fault pages in");
        return accepted;
    }();
    (void)kept;
}

} // namespace

GLViewImpl::GLViewImpl(std::unique_ptr<GLSurface> surface) : _surface(std::move(surface))
{
    keepFreedHeapForFrames();
    if (_surface) {
        // The surface holds a plain pointer to this view, which the destructor has to take back.
        _surface->setInputSink(this);
        // A scale of 0 or less counts as 1, because dropControlTouches divides by it.
        _contentScale = _surface->getContentScale() > 0.0f ? _surface->getContentScale() : 1.0f;
        setFrameSize(static_cast<float>(_surface->getWidth()), static_cast<float>(_surface->getHeight()));
    }
}

GLViewImpl::~GLViewImpl()
{
    // GL objects can only be freed with their context current, so this has to happen while the
    // surface still exists. If the context cannot be made current, the release is skipped.
    if (_painter && makeContextCurrent())
        _painter->releaseGL();
    // Clears the plain pointer given in the constructor, so the surface cannot report into a view
    // that is being destroyed.
    if (_surface)
        _surface->setInputSink(nullptr);
}

GLViewImpl* GLViewImpl::createWithSurface(const std::string& viewName, std::unique_ptr<GLSurface> surface)
{
    if (!surface) {
        log("GLViewImpl: no surface for view '%s'", viewName.c_str());
        return nullptr;
    }
    auto* view = new GLViewImpl(std::move(surface));
    view->setViewName(viewName);
    // The creating reference is given to autorelease, so a caller that keeps the view must retain
    // it.
    view->autorelease();
    return view;
}

GLViewImpl* GLViewImpl::createHeadless(const std::string& viewName, int width, int height)
{
    std::string error;
    auto surface = GLSurface::createHeadless(width, height, getGLContextAttrs(), &error);
    if (!surface) {
        log("GLViewImpl: no headless surface for '%s': %s", viewName.c_str(), error.c_str());
        return nullptr;
    }
    return createWithSurface(viewName, std::move(surface));
}

// Only the size of the rectangle is used, cut to whole pixels: a width of 960.9 opens 960. The
// origin and the last argument have no effect.
GLViewImpl* GLViewImpl::createWithRect(const std::string& viewName, const Rect& rect, float)
{
    std::string error;
    auto surface = GLSurface::createWindow(viewName, static_cast<int>(rect.size.width),
                                           static_cast<int>(rect.size.height), getGLContextAttrs(), &error);
    if (!surface) {
        log("GLViewImpl: no window for '%s': %s", viewName.c_str(), error.c_str());
        return nullptr;
    }
    return createWithSurface(viewName, std::move(surface));
}

GLView* GLView::createForProgram(const std::string& viewName, int width, int height, bool window, std::string* error)
{
    GLViewImpl* view = nullptr;
    if (window) {
        // A backend the setting does not name is the mistake to report:
        // whether a display is there depends on the backend (SDL's offscreen
        // driver needs none).
        WindowBackend::Kind backend = WindowBackend::Kind::SDL;
        if (!WindowBackend::fromEnvironment(&backend, error))
            return nullptr;
        if (!GLSurface::isDisplayAvailable()) {
            if (error)
                *error = "a window needs a display (DISPLAY or WAYLAND_DISPLAY)";
            return nullptr;
        }
        view = GLViewImpl::createWithRect(viewName, Rect(0, 0, static_cast<float>(width), static_cast<float>(height)));
    } else {
        view = GLViewImpl::createHeadless(viewName, width, height);
    }
    // Reached without a view only when one of the create functions failed; they log the detail, so
    // the text points there.
    if (!view && error)
        *error = std::string("no ") + (window ? "windowed" : "headless") + " GL surface (see the log above)";
    return view;
}

void GLViewImpl::end()
{
    FrameDriver::destroyInstance();
    resetTouches();
    // May delete this object, so it has to stay the last statement.
    release();
}

void GLViewImpl::paintNativeViews()
{
    if (!_surface || _nativeViewsPainted)
        return;
    // Set before the checks below, so a frame without native views counts as painted too. A second
    // call in the same frame does nothing until swapBuffers clears the flag.
    _nativeViewsPainted = true;
    if (!NativeOverlay::anyOnView())
        return;
    // The painter is made when a native view is first on the view, and is then kept for later
    // frames.
    if (!_painter)
        _painter = std::make_unique<NativeViewPainter>();
    if (_painter->begin(_surface->getWidth(), _surface->getHeight())) {
        NativeOverlay::paintAll(*_painter, *this);
        _painter->end();
    }
}

void GLViewImpl::swapBuffers()
{
    if (!_surface)
        return;
    // Has to come before the swap, or the native views would miss the frame being shown. If they
    // were already painted in this frame, the call returns at once.
    paintNativeViews();
    _nativeViewsPainted = false;
    _surface->swapBuffers();
}

void GLViewImpl::setIMEKeyboardState(bool open)
{
    _imeOpen = open;
    // Forgets an unfinished composition, so the first onTextInput after reopening does not send an
    // empty marked text for it.
    if (!open)
        _markedText.clear();
    if (_surface)
        _surface->setTextInputEnabled(open);
    if (open)
        _keyboard.show();
    else
        _keyboard.hide();
}

void GLViewImpl::doAnimationWhenKeyboardMove(float duration, float distance)
{
    _keyboard.moveViewForKeyboard(duration, distance);
}

void GLViewImpl::doAnimationWhenAnotherEditBeClicked()
{
    _keyboard.repostWillShow();
}

bool GLViewImpl::windowShouldClose()
{
    return _surface && _surface->shouldClose();
}

void GLViewImpl::pollEvents()
{
    if (_surface)
        _surface->pollEvents();
    // This drains SDL's queue only when SDL video is not running; with an SDL window, the
    // surface's poll above has already handed the controller events over.
    GCControllerConnectionEventHandler::pollEvents();
    // Ticks come after the events, so the native views advance with this poll's input already
    // delivered.
    NativeOverlay::tickAll();
}

bool GLViewImpl::isIconified() const
{
    return _surface && _surface->isIconified();
}

bool GLViewImpl::makeContextCurrent()
{
    if (!_surface)
        return false;
    // Asks first, so a context that is already current is not bound again.
    return _surface->isCurrent() || _surface->makeCurrent();
}

bool GLViewImpl::hasDisplayRefresh() const
{
    return _surface && _surface->isWindow();
}

void GLViewImpl::setSwapInterval(int refreshes)
{
    if (_surface)
        _surface->setSwapInterval(refreshes);
}

// Sets the scale that turns pixels into view coordinates for mouse events. _contentScale, which
// the surface reports, is separate and stays as it is.
bool GLViewImpl::setContentScaleFactor(float factor)
{
    _scaleX = factor;
    _scaleY = factor;
    return true;
}

// Sends one mouse event, or drops it when there is no director or dispatcher yet. With a viewport
// origin of 100 and a scale of 2, a cursor at pixel x 300 is reported at (300 - 100) / 2 = 100.
void GLViewImpl::dispatchMouse(EventMouse::MouseEventType type, int button, float x, float y, float scrollX,
                               float scrollY)
{
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher)
        return;
    // Lives on the stack for this dispatch only, so a listener must not keep the pointer.
    EventMouse event(type);
    event.setMouseButton(button);
    // Pixels to view coordinates, as touches are converted.
    event.setCursorPosition((x - _viewPortRect.origin.x) / _scaleX, (y - _viewPortRect.origin.y) / _scaleY);
    event.setScrollData(scrollX, scrollY);
    dispatcher->dispatchEvent(&event);
}

void GLViewImpl::onMouseButton(int button, bool pressed, float x, float y)
{
    if (button < 0 || button >= kMouseButtons)
        return;
    // The left button is both a touch and a mouse button, and the touch goes out first. _mouseDown
    // keeps touches paired: a repeated press or a release without a press gives no touch, though
    // the mouse event below is still sent.
    if (button == 0) {
        intptr_t id = kMouseTouchId;
        // Local copies, since deliverTouches takes arrays it may rewrite.
        float tx = x;
        float ty = y;
        if (pressed && !_mouseDown) {
            _mouseDown = true;
            deliverTouches(SurfaceTouchPhase::BEGAN, 1, &id, &tx, &ty, nullptr, nullptr);
        } else if (!pressed && _mouseDown) {
            _mouseDown = false;
            deliverTouches(SurfaceTouchPhase::ENDED, 1, &id, &tx, &ty, nullptr, nullptr);
        }
    }
    // One bit per button: left is 1, right is 2, middle is 4. onCursorMoved reads this mask.
    if (pressed)
        _mouseButtons |= 1u << button;
    else
        _mouseButtons &= ~(1u << button);
    dispatchMouse(pressed ? EventMouse::MouseEventType::MOUSE_DOWN : EventMouse::MouseEventType::MOUSE_UP, button, x,
                  y);
}

void GLViewImpl::onCursorMoved(float x, float y)
{
    if (_mouseDown) {
        intptr_t id = kMouseTouchId;
        float tx = x;
        float ty = y;
        deliverTouches(SurfaceTouchPhase::MOVED, 1, &id, &tx, &ty, nullptr, nullptr);
    }
    // A move carries one button, the lowest one held, or -1 for none. With right and middle down
    // the mask is 6 and the result is 1, the right button.
    int held = -1;
    for (int b = 0; b < kMouseButtons && held < 0; ++b)
        if (_mouseButtons & (1u << b))
            held = b;
    dispatchMouse(EventMouse::MouseEventType::MOUSE_MOVE, held, x, y);
}

void GLViewImpl::onMouseScroll(float scrollX, float scrollY, float x, float y)
{
    dispatchMouse(EventMouse::MouseEventType::MOUSE_SCROLL, -1, x, y, scrollX, scrollY);
}

void GLViewImpl::onCharacter(std::uint32_t codePoint)
{
    if (!_imeOpen)
        return;
    std::string text = glviewimplUtf8(codePoint);
    // A code point that has no UTF-8 form comes back empty and inserts nothing.
    if (!text.empty())
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void GLViewImpl::onTouches(SurfaceTouchPhase phase, int count, const intptr_t ids[], const float xs[], const float ys[],
                           const float forces[], const float maxForces[])
{
    // Keeps the loop inside the fixed arrays below: touches beyond kMaxTouchesPerCall are ignored,
    // and a negative count becomes 0.
    count = std::clamp(count, 0, kMaxTouchesPerCall);
    intptr_t fingers[kMaxTouchesPerCall];
    float fx[kMaxTouchesPerCall], fy[kMaxTouchesPerCall], ff[kMaxTouchesPerCall], fm[kMaxTouchesPerCall];
    for (int i = 0; i < count; ++i) {
        fingers[i] = kFingerIdBase + ids[i];
        fx[i] = xs[i];
        fy[i] = ys[i];
        // Missing forces become 0, so fingers always bring both force arrays and their moves take
        // the overload with forces; the mouse passes null and takes the plain one.
        ff[i] = forces ? forces[i] : 0.0f;
        fm[i] = maxForces ? maxForces[i] : 0.0f;
    }
    deliverTouches(phase, count, fingers, fx, fy, ff, fm);
}

// Removes the touches that belong to the focused native control and packs the rest to the front of
// the same arrays, returning how many remain. If ids 7, 8 and 9 come in and 8 is on the control,
// the arrays start with 7 and 9 and the result is 2. _controlTouches remembers the control's
// touches between calls.
int GLViewImpl::dropControlTouches(SurfaceTouchPhase phase, int count, intptr_t ids[], float xs[], float ys[],
                                   float forces[], float maxForces[])
{
    const NativeOverlay* control = NativeOverlay::firstResponder();
    const bool controlShown = control && !control->isHidden();
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        auto held = std::find(_controlTouches.begin(), _controlTouches.end(), ids[i]);
        // The position matters only when a touch begins; later phases go by the remembered id. At
        // a content scale of 2, a touch beginning at pixel (300, 80) is tested at point (150, 40).
        bool controls = false;
        if (phase == SurfaceTouchPhase::BEGAN) {
            // The control's frame is in view points; touches come in pixels.
            controls = controlShown &&
                       control->getOverlayFrame().containsPoint(Vec2(xs[i] / _contentScale, ys[i] / _contentScale));
            if (controls && held == _controlTouches.end())
                _controlTouches.push_back(ids[i]);
            else if (!controls && held != _controlTouches.end())
                _controlTouches.erase(held);
        } else {
            // A touch stays with what it began on, even once editing is over.
            controls = held != _controlTouches.end();
            // A move keeps the id on the list; an end or a cancel takes it off, so the same id can
            // begin elsewhere next time.
            if (controls && phase != SurfaceTouchPhase::MOVED)
                _controlTouches.erase(held);
        }
        if (controls)
            continue;
        // kept is never larger than i, so this overwrites only entries that have been read
        // already.
        ids[kept] = ids[i];
        xs[kept] = xs[i];
        ys[kept] = ys[i];
        if (forces)
            forces[kept] = forces[i];
        if (maxForces)
            maxForces[kept] = maxForces[i];
        ++kept;
    }
    return kept;
}

void GLViewImpl::deliverTouches(SurfaceTouchPhase phase, int count, intptr_t ids[], float xs[], float ys[],
                                float forces[], float maxForces[])
{
    const int kept = dropControlTouches(phase, count, ids, xs, ys, forces, maxForces);
    // When the control took the whole batch, the engine hears nothing of it. A batch that was
    // empty from the start still goes on.
    if (count > 0 && kept == 0)
        return;
    switch (phase) {
    case SurfaceTouchPhase::BEGAN:
        // Touches on the focused control were taken out above, so a touch that gets here began
        // outside it and closes its keyboard. That happens before the engine sees the touch.
        if (isKeyboardShown())
            handleTouchesAfterKeyboardShow();
        dispatchTouchesBegan(kept, ids, xs, ys);
        break;
    case SurfaceTouchPhase::MOVED:
        if (forces && maxForces)
            dispatchTouchesMoved(kept, ids, xs, ys, forces, maxForces);
        else
            dispatchTouchesMoved(kept, ids, xs, ys);
        break;
    case SurfaceTouchPhase::ENDED:
        dispatchTouchesEnded(kept, ids, xs, ys);
        break;
    case SurfaceTouchPhase::CANCELLED:
        dispatchTouchesCancelled(kept, ids, xs, ys);
        break;
    }
}

void GLViewImpl::handleTouchesAfterKeyboardShow()
{
    // Only a text control holds the keyboard so; the first found gives it up.
    if (NativeOverlay* responder = NativeOverlay::firstResponder())
        responder->resignFirstResponder();
}

void GLViewImpl::onTextInput(const std::string& utf8)
{
    if (!_imeOpen)
        return;
    // Committed text replaces the composition: the marked text is cleared with an empty string
    // first, or it would remain beside the inserted text.
    if (!_markedText.empty()) {
        _markedText.clear();
        IMEDispatcher::sharedDispatcher()->dispatchMarkedText(std::string(), 0, 0);
    }
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(utf8.data(), utf8.size());
}

void GLViewImpl::onTextEditing(const std::string& marked, int cursor, int selectionLength)
{
    if (!_imeOpen)
        return;
    // Remembered so that onTextInput knows there is a composition to clear.
    _markedText = marked;
    IMEDispatcher::sharedDispatcher()->dispatchMarkedText(marked, cursor, selectionLength);
}

void GLViewImpl::onSurfaceResized(int width, int height, float contentScale)
{
    // A size without area is ignored, and the last usable frame size stays in force.
    if (width <= 0 || height <= 0)
        return;
    _contentScale = contentScale > 0.0f ? contentScale : 1.0f;
    setFrameSize(static_cast<float>(width), static_cast<float>(height));
    // Applies the same design size and policy again, now against the new frame. Before a policy
    // has been chosen there is nothing to apply.
    if (_resolutionPolicy != ResolutionPolicy::UNSET)
        setDesignResolutionSize(_designResolutionSize.width, _designResolutionSize.height, _resolutionPolicy);
}

void GLViewImpl::onKey(int keyCode, bool pressed)
{
    auto code = static_cast<EventKeyboard::KeyCode>(keyCode);
    // With text input open, a press first acts on the text: Backspace deletes, either Enter key
    // inserts a line break, and other keys are offered to the native views. Releases skip this
    // step.
    if (pressed && _imeOpen) {
        if (code == EventKeyboard::KeyCode::KEY_BACKSPACE)
            IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
        else if (code == EventKeyboard::KeyCode::KEY_ENTER || code == EventKeyboard::KeyCode::KEY_KP_ENTER)
            IMEDispatcher::sharedDispatcher()->dispatchInsertText("\n", 1);
        else
            NativeOverlay::offerKey(keyCode);
    }
    // The key event goes out whether or not the press was used for text, so a listener also sees
    // the Backspace that deleted a character.
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    if (EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr) {
        EventKeyboard event(code, pressed);
        dispatcher->dispatchEvent(&event);
    }
}

} // namespace e2d
