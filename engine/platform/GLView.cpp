/*
 * Computes how design units map to surface pixels and turns platform touches into engine touches.
 * applyDesignResolution derives the two scales and the viewport rectangle from screen size, design
 * size and policy; the viewport, scissor and touch functions then convert with those values, so
 * they are meaningful once a design resolution has been applied. Touches live in a table shared by
 * all views: a began call fills a slot, moved calls update it, and ended or cancelled calls empty
 * it. Events leave through the director's dispatcher.
 */
#include "platform/GLView.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventTouch.h"
#include "base/events/Touch.h"
#include "platform/PlatformDirectorSeam.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace e2d {

namespace {

GLContextAttrs s_glContextAttrs;

// The touch table is process-wide, like the platform's finger ids.
Touch* s_touchSlots[GLView::kTouchSlots] = {};
// Bit i is set while slot i is taken. The mask, the slot array and the id map describe the same
// touches and must be changed together.
std::uint32_t s_touchSlotMask = 0;
std::map<intptr_t, int> s_touchIdToSlot;

// Takes the lowest free slot and marks it at once: with slots 0 and 2 in use it returns 1. Returns
// -1 when every slot is taken.
int glviewTakeFreeSlot()
{
    for (int i = 0; i < GLView::kTouchSlots; ++i) {
        if (!(s_touchSlotMask & (1u << i))) {
            s_touchSlotMask |= 1u << i;
            return i;
        }
    }
    return -1;
}

// Without a director or dispatcher the event is dropped, but the callers' changes to the touch
// table stand. The event lives on the stack, so it is gone once dispatch returns.
void glviewSendTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches)
{
    PlatformDirectorSeam* director = PlatformDirectorSeam::get();
    EventDispatcher* dispatcher = director ? director->getEventDispatcher() : nullptr;
    if (!dispatcher)
        return;
    EventTouch event;
    event.setEventCode(code);
    event.setTouches(touches);
    dispatcher->dispatchEvent(&event);
}

} // namespace

GLView::GLView() = default;

GLView::~GLView() = default;

void GLView::setGLContextAttrs(const GLContextAttrs& attrs)
{
    s_glContextAttrs = attrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

// The design size follows only while both its sides are about zero, so normally just the first
// call sets it. Scales and viewport keep their old values until a design resolution is applied.
void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    if (std::fabs(_designResolutionSize.width) < FLT_EPSILON && std::fabs(_designResolutionSize.height) < FLT_EPSILON)
        _designResolutionSize = _screenSize;
}

// CROP scales the design past the screen edges, so only part of it shows. A 960x640 design on a
// 1920x1080 screen has scale 2, and 960x540 design units are visible.
Size GLView::getVisibleSize() const
{
    if (_resolutionPolicy == ResolutionPolicy::CROP)
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    return _designResolutionSize;
}

// Half of what CROP cuts off lies on each side: in the 960x640 example, (640 - 540) / 2 gives an
// origin of (0, 50).
Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::CROP)
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) * 0.5f,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) * 0.5f);
    return Vec2(0.0f, 0.0f);
}

Rect GLView::getVisibleRect() const
{
    Rect r;
    r.size = getVisibleSize();
    r.origin = getVisibleOrigin();
    return r;
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy)
{
    if (width == 0.0f || height == 0.0f) {
        log("GLView: design resolution %gx%g ignored: width and height must be non-zero", width, height);
        return;
    }
    _designResolutionSize = Size(width, height);
    _resolutionPolicy = policy;
    applyDesignResolution();
}

void GLView::applyDesignResolution()
{
    float ws = _screenSize.width, hs = _screenSize.height;
    float wd = _designResolutionSize.width, hd = _designResolutionSize.height;
    // Any size that is not positive leaves scales and viewport as they were, which also keeps zero
    // out of the divisions below.
    if (!(ws > 0.0f && hs > 0.0f && wd > 0.0f && hd > 0.0f))
        return;
    _scaleX = ws / wd;
    _scaleY = hs / hd;
    // For 960x640 on 1920x1080 the raw scales are 2 and 1.6875. CROP takes 2, LETTERBOX 1.6875,
    // and the default case, STRETCH included, keeps both.
    switch (_resolutionPolicy) {
    case ResolutionPolicy::CROP:
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::LETTERBOX:
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::MATCH_HEIGHT:
        _scaleX = _scaleY;
        // Rounded up so the design covers the whole width: 1920 / 1.6875 is 1137.8, stored as
        // 1138. The stored design size is overwritten, so getDesignResolutionSize reports the
        // computed width.
        wd = std::ceil(ws / _scaleX);
        _designResolutionSize.width = wd;
        break;
    case ResolutionPolicy::MATCH_WIDTH:
        _scaleY = _scaleX;
        hd = std::ceil(hs / _scaleY);
        _designResolutionSize.height = hd;
        break;
    default:
        break;
    }
    float w = wd * _scaleX;
    float h = hd * _scaleY;
    // Centred on the screen. LETTERBOX in the example gives 1620x1080 at x = 150; CROP gives
    // 1920x1280 at y = -100, reaching beyond the screen.
    _viewPortRect = Rect((ws - w) * 0.5f, (hs - h) * 0.5f, w, h);

    // Told last, when design size, scales and viewport agree, because the director may read them
    // back.
    if (PlatformDirectorSeam* director = PlatformDirectorSeam::get())
        director->designResolutionApplied(_designResolutionSize);
    // GL gets the whole surface here, not _viewPortRect.
    if (isOpenGLReady())
        glc::viewport(0, 0, static_cast<GLsizei>(ws), static_cast<GLsizei>(hs));
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    if (PlatformDirectorSeam* director = PlatformDirectorSeam::get())
        director->setDefaultViewport(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                                     w * _scaleX, h * _scaleY);
}

// The casts drop fractions: with scale 1.6875 and origin 150, x = 10 becomes 166.875 and then
// pixel 166. getScissorRect therefore reads back about 9.48, not 10.
void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    glc::scissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
                 static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
                 static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled()
{
    return glc::isEnabled(GL_SCISSOR_TEST) != GL_FALSE;
}

// Reads the box from GL state and inverts setScissorInPoints, so it needs a current context and
// reflects scissor changes made elsewhere too.
Rect GLView::getScissorRect() const
{
    GLfloat params[4] = {};
    glc::getFloatv(GL_SCISSOR_BOX, params);
    return Rect((params[0] - _viewPortRect.origin.x) / _scaleX, (params[1] - _viewPortRect.origin.y) / _scaleY,
                params[2] / _scaleX, params[3] / _scaleY);
}

// The pointers carry no extra reference; a caller that keeps one past the touch's end must retain
// it.
std::vector<Touch*> GLView::getAllTouches() const
{
    std::vector<Touch*> out;
    for (int i = 0; i < kTouchSlots; ++i)
        if ((s_touchSlotMask & (1u << i)) && s_touchSlots[i])
            out.push_back(s_touchSlots[i]);
    return out;
}

void GLView::resetTouches()
{
    for (int i = 0; i < kTouchSlots; ++i) {
        if (s_touchSlots[i]) {
            s_touchSlots[i]->release();
            s_touchSlots[i] = nullptr;
        }
    }
    s_touchSlotMask = 0;
    s_touchIdToSlot.clear();
}

// Ids already in the table are skipped, as are fingers arriving when all slots are full; the
// latter get no map entry, so their later moves and ends are ignored too. With scale 1.6875 and
// viewport origin (150, 0), pixel (960, 540) becomes design point (480, 320). The y axis is not
// flipped here.
void GLView::dispatchTouchesBegan(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        if (s_touchIdToSlot.count(ids[i]))
            continue;
        int slot = glviewTakeFreeSlot();
        if (slot < 0)
            continue;
        // The reference from new belongs to the slot until the touch finishes or resetTouches
        // runs.
        Touch* touch = new Touch();
        s_touchSlots[slot] = touch;
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        s_touchIdToSlot[ids[i]] = slot;
        touches.push_back(touch);
    }
    if (!touches.empty())
        glviewSendTouches(EventTouch::EventCode::BEGAN, touches);
}

void GLView::dispatchTouchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    dispatchTouchesMoved(count, ids, xs, ys, nullptr, nullptr);
}

// Unknown ids are skipped, and the rest go out in one event. Null force arrays count as zero
// force.
void GLView::dispatchTouchesMoved(int count, const intptr_t ids[], const float xs[], const float ys[],
                                  const float forces[], const float maxForces[])
{
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        auto it = s_touchIdToSlot.find(ids[i]);
        if (it == s_touchIdToSlot.end())
            continue;
        Touch* touch = s_touchSlots[it->second];
        if (!touch)
            return;
        touch->setTouchInfo(it->second, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, forces ? forces[i] : 0.0f,
                            maxForces ? maxForces[i] : 0.0f);
        touches.push_back(touch);
    }
    if (!touches.empty())
        glviewSendTouches(EventTouch::EventCode::MOVED, touches);
}

void GLView::dispatchTouchesEnded(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    dispatchTouchesFinished(count, ids, xs, ys, static_cast<int>(EventTouch::EventCode::ENDED));
}

void GLView::dispatchTouchesCancelled(int count, const intptr_t ids[], const float xs[], const float ys[])
{
    dispatchTouchesFinished(count, ids, xs, ys, static_cast<int>(EventTouch::EventCode::CANCELLED));
}

// Shared end of ended and cancelled touches; only the event code differs. Each touch takes its
// last position and leaves the table before the event is sent, so a listener calling getAllTouches
// no longer finds it, and its slot can already serve a new finger.
void GLView::dispatchTouchesFinished(int count, const intptr_t ids[], const float xs[], const float ys[], int eventCode)
{
    std::vector<Touch*> touches;
    for (int i = 0; i < count; ++i) {
        auto it = s_touchIdToSlot.find(ids[i]);
        if (it == s_touchIdToSlot.end())
            continue;
        // Copied out because the erase below invalidates the iterator.
        int slot = it->second;
        Touch* touch = s_touchSlots[slot];
        if (!touch)
            return;
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touches.push_back(touch);
        s_touchSlots[slot] = nullptr;
        if (slot >= 0 && slot < kTouchSlots)
            s_touchSlotMask &= ~(1u << slot);
        s_touchIdToSlot.erase(it);
    }
    if (touches.empty())
        return;
    glviewSendTouches(static_cast<EventTouch::EventCode>(eventCode), touches);
    // The slot's reference: listeners that keep a touch retained it.
    for (Touch* t : touches)
        t->release();
}

} // namespace e2d
