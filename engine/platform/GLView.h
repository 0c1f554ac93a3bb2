#pragma once
// The engine's window onto the GL surface: the surface size in pixels, the
// design resolution the game is written for, and the policy mapping one onto
// the other. From them come the two scales and the viewport every other part
// uses to turn design units into pixels and back. It also owns the
// process-wide touch table: platform touches (pixels, top-left origin) become
// Touch objects in design units whose id is their slot, sent through the
// director's event dispatcher.
// Abstract: GLViewImpl supplies the surface. Main thread only.

#include "base/Ref.h"
#include "math/Rect.h"
#include "math/Size.h"
#include "math/Vec2.h"
#include "platform/GLContextAttrs.h"

#include <cstdint>
#include <string>
#include <vector>

namespace e2d {

class Touch;

enum class ResolutionPolicy : std::int32_t {
    STRETCH = 0,      // separate X and Y scales
    CROP = 1,         // one scale, the larger
    LETTERBOX = 2,    // one scale, the smaller
    MATCH_HEIGHT = 3, // the height decides; the design width is recomputed
    MATCH_WIDTH = 4,  // the width decides; the design height is recomputed
    UNSET = 5,
};

class GLView : public Ref {
public:
    static constexpr int kTouchSlots = 15;

    ~GLView() override;

    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    // Paints the port's views laid over the GL surface (web, video, text
    // input) onto the frame drawn so far. The director calls it once the
    // frame is rendered, before the after-draw event, so that whatever reads
    // the frame then (screenshots) sees what the window shows; a port whose
    // platform views lie over the surface by themselves has nothing to do.
    virtual void paintNativeViews() {}
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputs() { pollEvents(); }
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // Stores the surface size; an unset (zero) design size follows it.
    // Nothing is re-applied.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool) {}
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    virtual void* getNativeView() const { return nullptr; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Ignored (policy included) when width or height is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Design points to pixels through the scales and viewport origin.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& name) { _viewName = name; }

    // ids: platform touch ids; xs, ys: surface pixels, origin top left.
    virtual void dispatchTouchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void dispatchTouchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void dispatchTouchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[],
                                      const float forces[], const float maxForces[]);
    virtual void dispatchTouchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[]);
    virtual void dispatchTouchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[]);

    // Whether the surface is hidden (minimised); the frame driver skips
    // frames meanwhile.
    virtual bool isIconified() const { return false; }
    // Makes the view's GL context current; false when it cannot.
    virtual bool makeContextCurrent() { return true; }
    // Whether the surface has a display refresh to follow (a window) or
    // runs with a fixed time step (headless).
    virtual bool hasDisplayRefresh() const { return false; }
    // Asks the surface to present once every `refreshes` display refreshes.
    virtual void setSwapInterval(int) {}

    const std::string& getViewName() const { return _viewName; }
    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }
    // Touches of the slots in use, in slot order.
    std::vector<Touch*> getAllTouches() const;

    static void setGLContextAttrs(const GLContextAttrs& attrs);
    static GLContextAttrs getGLContextAttrs();

    // The platform's view for the program, with the context attributes set
    // above (autoreleased): a window of that size when `window`, otherwise
    // a surface that needs no display. Null with *error filled when neither
    // can be made.
    static GLView* createForProgram(const std::string& viewName, int width, int height, bool window,
                                    std::string* error);

    // Ends every touch still held (released without an event); tests and
    // view teardown use it so no slot outlives its view.
    static void resetTouches();

protected:
    GLView();
    void applyDesignResolution();
    void dispatchTouchesFinished(int count, const intptr_t ids[], const float xs[], const float ys[], int eventCode);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNSET;
};

} // namespace e2d
