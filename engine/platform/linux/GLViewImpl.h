#pragma once
// The GL view of this platform: a GLView over one GLSurface (a headless EGL
// pbuffer, or a window when a display exists and one is asked for).
// In a window every mouse button, move and wheel turn is an EventMouse, and
// the left button also acts as one finger; each of the window's fingers is a
// touch of its own (ids kept apart from the mouse's);
// typed characters, committed and uncommitted input-method text and keys
// reach the text-input dispatcher while the keyboard state is open. The
// frame size is the surface's frame buffer in pixels and follows its
// changes; the content scale is the surface's pixels per window point.
// Opening and closing that state posts the keyboard notifications of an
// on-screen keyboard this platform does not have (see KeyboardStandIn).
// The port's native views (NativeOverlay) are painted over each frame once
// it is rendered (paintNativeViews, before the after-draw event; else just
// before the swap) and ticked as the view polls its events.
// A touch (a finger, or the left button) that begins while the keyboard is
// up first makes the text control holding it give it up, which ends that
// control's editing, and is then dispatched as usual. A touch that begins
// on the shown text control being edited is the control's own: it ends
// nothing, and neither it nor its moves and end are dispatched.
// The GLSurfaceInput entries are public so tests and headless runs can
// inject input the same way the window does.

#include "base/events/EventMouse.h"
#include "platform/GLSurface.h"
#include "platform/GLView.h"
#include "platform/linux/KeyboardStandIn.h"
#include "platform/linux/NativeViewPainter.h"

#include <memory>
#include <string>
#include <vector>

namespace e2d {

class GLViewImpl : public GLView, public GLSurfaceInput {
public:
    // A headless view of width x height pixels; null when EGL fails.
    static GLViewImpl* createHeadless(const std::string& viewName, int width, int height);
    // A window covering `rect` (its size in pixels); null without a display.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);
    // A view over a surface the caller made (tests pass fakes). Autoreleased.
    static GLViewImpl* createWithSurface(const std::string& viewName, std::unique_ptr<GLSurface> surface);

    ~GLViewImpl() override;

    // Destroys the frame driver, ends every held touch and releases the view.
    void end() override;
    bool isOpenGLReady() override { return _surface != nullptr; }
    // Paints the native views first when the frame has not had them yet.
    void swapBuffers() override;
    void paintNativeViews() override;
    void setIMEKeyboardState(bool open) override;
    bool windowShouldClose() override;
    void pollEvents() override;
    void* getNativeView() const override { return _surface.get(); }
    bool isIconified() const override;
    bool makeContextCurrent() override;
    bool hasDisplayRefresh() const override;
    void setSwapInterval(int refreshes) override;
    // The surface's pixels per window point (2 on a HiDPI window).
    float getContentScaleFactor() const override { return _contentScale; }
    bool isRetinaDisplay() const override { return _contentScale == 2.0f; }
    // Both scales (design units to pixels) become `factor` until a design
    // resolution is applied again; the content scale stays the surface's.
    // Answers true.
    bool setContentScaleFactor(float factor) override;
    int getRetinaFactor() const override { return _contentScale >= 2.0f ? 2 : 1; }

    GLSurface* getSurface() const { return _surface.get(); }
    bool isIMEKeyboardOpen() const { return _imeOpen; }

    // The stand-in keyboard: shown between an opening and a closing of the
    // text-input state.
    bool isKeyboardShown() const { return _keyboard.isShown(); }
    const Rect& getCaretRect() const { return _keyboard.getCaretRect(); }
    // For a text control that needs room above the keyboard: moves the view
    // up by `distance` design units (getKeyboardViewOffset, in view points).
    void doAnimationWhenKeyboardMove(float duration, float distance);
    // Another field took focus while the keyboard is up: posts the last
    // will-show again so it can make its own room.
    void doAnimationWhenAnotherEditBeClicked();
    float getKeyboardViewOffset() const { return _keyboard.getViewOffset(); }
    KeyboardStandIn& getKeyboard() { return _keyboard; }

    // GLSurfaceInput: every button, move and wheel turn goes to the mouse
    // listeners as an EventMouse in view coordinates (a move carries the
    // lowest button held, or -1); the left button is also touch 1 from down
    // to up, and moves while it is held move that touch.
    void onMouseButton(int button, bool pressed, float x, float y) override;
    void onCursorMoved(float x, float y) override;
    void onMouseScroll(float scrollX, float scrollY, float x, float y) override;
    // Typed text reaches IMEDispatcher only while the keyboard state is open.
    void onCharacter(std::uint32_t codePoint) override;
    // Sends an EventKeyboard; with the keyboard open, backspace deletes
    // backward and enter (either) inserts "\n" through IMEDispatcher, and other keys
    // are offered to the native views first (a text control moves its caret).
    void onKey(int keyCode, bool pressed) override;
    // Fingers: at most kMaxTouchesPerCall of a call reach the touch table,
    // with their force on moves. Finger ids are offset by kFingerIdBase.
    void onTouches(SurfaceTouchPhase phase, int count, const intptr_t ids[], const float xs[], const float ys[],
                   const float forces[], const float maxForces[]) override;
    // Committed text: drops the uncommitted text, then inserts through
    // IMEDispatcher; only while the keyboard state is open.
    void onTextInput(const std::string& utf8) override;
    // Uncommitted text to IMEDispatcher's marked text; only while the
    // keyboard state is open (closing it drops what is left).
    void onTextEditing(const std::string& marked, int cursor, int selectionLength) override;
    // New frame size and content scale; a design resolution already set is applied again.
    void onSurfaceResized(int width, int height, float contentScale) override;
    const std::string& getMarkedText() const { return _markedText; }

    static constexpr int kMaxTouchesPerCall = 10;
    static constexpr intptr_t kFingerIdBase = intptr_t(1) << 20;

private:
    explicit GLViewImpl(std::unique_ptr<GLSurface> surface);
    void dispatchMouse(EventMouse::MouseEventType type, int button, float x, float y, float scrollX = 0.0f,
                       float scrollY = 0.0f);
    // Takes out of the arrays the touches that belong to the text control
    // being edited (those beginning on it, and later phases of those);
    // answers how many are left for the view, packed at the front.
    int dropControlTouches(SurfaceTouchPhase phase, int count, intptr_t ids[], float xs[], float ys[], float forces[],
                           float maxForces[]);
    // Touches of one phase for the touch table (count at most kMaxTouchesPerCall).
    void deliverTouches(SurfaceTouchPhase phase, int count, intptr_t ids[], float xs[], float ys[], float forces[],
                        float maxForces[]);
    // The keyboard is up and a touch begins on the view: the text control
    // holding the keyboard gives it up.
    void handleTouchesAfterKeyboardShow();

    std::unique_ptr<GLSurface> _surface;
    KeyboardStandIn _keyboard{*this};
    // Paints the native views (text input, web, video) over each frame.
    std::unique_ptr<NativeViewPainter> _painter;
    // The native views are on the frame being drawn.
    bool _nativeViewsPainted = false;
    bool _imeOpen = false;
    bool _mouseDown = false;
    // Bit b: mouse button b is held.
    unsigned _mouseButtons = 0;
    float _contentScale = 1.0f;
    std::string _markedText;
    // Touches (mouse and finger ids as dispatched) that began on the text
    // control being edited and have not ended; each id at most once.
    std::vector<intptr_t> _controlTouches;
};

} // namespace e2d
