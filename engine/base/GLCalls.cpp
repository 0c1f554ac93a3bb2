/*
 * Backs the GL wrappers with call tallies, lazily resolved extension functions and a way to
 * postpone depth and stencil clears. clearHoldingDepthStencil stores such a clear in a single slot
 * instead of issuing it. The settle functions run it later, before a draw or clear on the same
 * target that needs it, and the forget functions drop it when its frame buffer or context goes
 * away. The slot is guarded by s_heldMutex, while the tallies have no lock.
 */
#include "base/GLCalls.h"

#include <EGL/egl.h>

#include <array>
#include <cstddef>
#include <mutex>

namespace e2d {

bool GLCallCounter::s_enabled = false;

namespace {

// One slot per GLCall value below Count, all starting at zero. Being a function static, the array
// is ready even if a static initialiser elsewhere records a call.
std::array<uint64_t, static_cast<size_t>(GLCall::Count)>& glCallTallies()
{
    static std::array<uint64_t, static_cast<size_t>(GLCall::Count)> tallies{};
    return tallies;
}

std::vector<int>& glCallDrawSizes()
{
    static std::vector<int> sizes;
    return sizes;
}

struct GLExtensionProcs {
    PFNGLBINDVERTEXARRAYOESPROC bindVertexArray = nullptr;
    PFNGLGENVERTEXARRAYSOESPROC genVertexArrays = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC deleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC mapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC unmapBuffer = nullptr;
};

// Looked up once, on first use, and kept for the life of the process. EGL may return a non-null
// pointer for a function the current context does not support, so the extension list still has to
// be checked.
const GLExtensionProcs& glExtensionProcs()
{
    static GLExtensionProcs procs = [] {
        GLExtensionProcs p;
        p.bindVertexArray = reinterpret_cast<PFNGLBINDVERTEXARRAYOESPROC>(eglGetProcAddress("glBindVertexArrayOES"));
        p.genVertexArrays = reinterpret_cast<PFNGLGENVERTEXARRAYSOESPROC>(eglGetProcAddress("glGenVertexArraysOES"));
        p.deleteVertexArrays =
            reinterpret_cast<PFNGLDELETEVERTEXARRAYSOESPROC>(eglGetProcAddress("glDeleteVertexArraysOES"));
        p.mapBuffer = reinterpret_cast<PFNGLMAPBUFFEROESPROC>(eglGetProcAddress("glMapBufferOES"));
        p.unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFEROESPROC>(eglGetProcAddress("glUnmapBufferOES"));
        return p;
    }();
    return procs;
}

} // namespace

void GLCallCounter::setEnabled(bool enabled)
{
    s_enabled = enabled;
}

void GLCallCounter::reset()
{
    glCallTallies().fill(0);
    glCallDrawSizes().clear();
}

// Count is the array's size, not a call; indexing with it would read one past the end.
uint64_t GLCallCounter::count(GLCall call)
{
    if (call == GLCall::Count)
        return 0;
    return glCallTallies()[static_cast<size_t>(call)];
}

const std::vector<int>& GLCallCounter::drawElementCounts()
{
    return glCallDrawSizes();
}

void GLCallCounter::record(GLCall call)
{
    if (call != GLCall::Count)
        ++glCallTallies()[static_cast<size_t>(call)];
}

// Adds one entry per draw while counting is on, so the list grows until reset.
void GLCallCounter::recordDrawElements(int count)
{
    record(GLCall::DrawElements);
    glCallDrawSizes().push_back(count);
}

namespace glc {

namespace held {
// Relaxed ordering is enough because s_held itself is read and written only under s_heldMutex; the
// flag alone publishes nothing.
std::atomic<bool> s_pending{false};
std::atomic<bool> s_testsMayBeOn{true};
} // namespace held

namespace {

// What a held clear needs to run later exactly as it would have run at once:
// where (context, surface, frame buffer) and with which values and masks.
struct HeldClear {
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    GLint framebuffer = 0;
    GLbitfield bits = 0;
    GLfloat depth = 1.0f;
    GLint stencil = 0;
    GLuint stencilWriteMask = ~0u;
};

std::mutex s_heldMutex;
HeldClear s_held;

GLint boundFramebuffer()
{
    GLint bound = 0;
    ::glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    return bound;
}

// With s_heldMutex locked, s_held pending and its frame buffer bound in its
// context: clears as held, then puts back the state it had to change.
void runHeldClear()
{
    // Dropped first, so the slot is free again whatever follows; s_held keeps its values for the
    // rest of this function.
    held::s_pending.store(false, std::memory_order_relaxed);
    const HeldClear& h = s_held;
    const GLboolean scissor = ::glIsEnabled(GL_SCISSOR_TEST);
    GLboolean depthWrite = GL_TRUE;
    ::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    GLint stencilWrite = 0;
    ::glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWrite);
    GLfloat depth = 1.0f;
    ::glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    GLint stencil = 0;
    ::glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &stencil);
    // The query returns the front mask, which is also the one glClear obeys. That is why only
    // GL_FRONT is changed and restored below, leaving the back mask alone.
    const bool stencilMaskDiffers = static_cast<GLuint>(stencilWrite) != h.stencilWriteMask;

    // A clear is held only when the scissor test is off, so a scissor enabled since then must not
    // crop it.
    if (scissor)
        ::glDisable(GL_SCISSOR_TEST);
    if (!depthWrite)
        ::glDepthMask(GL_TRUE);
    if (stencilMaskDiffers)
        ::glStencilMaskSeparate(GL_FRONT, h.stencilWriteMask);
    // If 1.0 was held and the clear value has since become 0.5, it is set to 1.0 for this clear
    // and put back to 0.5 afterwards.
    if (depth != h.depth)
        ::glClearDepthf(h.depth);
    if (stencil != h.stencil)
        ::glClearStencil(h.stencil);
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::Clear);
    ::glClear(h.bits);
    if (stencil != h.stencil)
        ::glClearStencil(stencil);
    if (depth != h.depth)
        ::glClearDepthf(depth);
    if (stencilMaskDiffers)
        ::glStencilMaskSeparate(GL_FRONT, static_cast<GLuint>(stencilWrite));
    if (!depthWrite)
        ::glDepthMask(GL_FALSE);
    if (scissor)
        ::glEnable(GL_SCISSOR_TEST);
}

// Call with s_heldMutex locked. All three parts must match, since frame buffer 0 means a different
// buffer on each surface.
bool heldForCurrentTarget()
{
    return eglGetCurrentContext() == s_held.context && eglGetCurrentSurface(EGL_DRAW) == s_held.surface &&
           boundFramebuffer() == s_held.framebuffer;
}

} // namespace

namespace held {

void settleBeforeDraw()
{
    std::lock_guard<std::mutex> lock(s_heldMutex);
    if (!s_pending.load(std::memory_order_relaxed) || eglGetCurrentContext() != s_held.context)
        return;
    // With both tests off a draw neither reads nor writes depth or stencil, so the clear can keep
    // waiting.
    if (!::glIsEnabled(GL_DEPTH_TEST) && !::glIsEnabled(GL_STENCIL_TEST)) {
        // Only an enable through these wrappers can turn either on again.
        s_testsMayBeOn.store(false, std::memory_order_relaxed);
        return;
    }
    // A draw into another target leaves the clear pending for its own.
    if (heldForCurrentTarget())
        runHeldClear();
}

void settleBeforeClear()
{
    std::lock_guard<std::mutex> lock(s_heldMutex);
    if (s_pending.load(std::memory_order_relaxed) && heldForCurrentTarget())
        runHeldClear();
}

// A freed name can be handed out again, and a clear left pending would then hit the new frame
// buffer. Names belong to one context, hence the context check; 0 is the surface's own buffer and
// cannot be deleted.
void forgetFramebuffers(GLsizei n, const GLuint* fbos)
{
    std::lock_guard<std::mutex> lock(s_heldMutex);
    if (!s_pending.load(std::memory_order_relaxed) || s_held.framebuffer == 0 ||
        eglGetCurrentContext() != s_held.context)
        return;
    for (GLsizei i = 0; i < n; ++i)
        if (static_cast<GLint>(fbos[i]) == s_held.framebuffer)
            s_pending.store(false, std::memory_order_relaxed);
}

} // namespace held

// Postpones the depth and stencil part of a clear if it would cover the whole buffer, and issues
// the rest at once. If it cannot be held, the full mask goes to clear unchanged.
void clearHoldingDepthStencil(GLbitfield mask)
{
    const GLbitfield depthStencil = mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // A mask without depth or stencil bits yields no context here, which rules out holding and
    // skips the state queries.
    const EGLContext context = depthStencil ? eglGetCurrentContext() : EGL_NO_CONTEXT;
    bool hold = context != EGL_NO_CONTEXT && !::glIsEnabled(GL_SCISSOR_TEST);
    HeldClear next;
    if (hold) {
        GLboolean depthWrite = GL_TRUE;
        ::glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        GLint stencilBits = 0, stencilWrite = 0;
        ::glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
        ::glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWrite);
        // Eight stencil bits give (1 << 8) - 1 = 255. Thirty-two are handled apart because
        // shifting a 32-bit value by 32 is undefined.
        const GLuint allStencil = stencilBits >= 32 ? ~0u : (1u << stencilBits) - 1u;
        // A requested buffer must be fully writable; a write mask that shields some bits makes the
        // clear partial, and it then runs immediately.
        hold =
            (!(depthStencil & GL_DEPTH_BUFFER_BIT) || depthWrite) &&
            (!(depthStencil & GL_STENCIL_BUFFER_BIT) || (static_cast<GLuint>(stencilWrite) & allStencil) == allStencil);
        next.context = context;
        next.surface = eglGetCurrentSurface(EGL_DRAW);
        next.framebuffer = boundFramebuffer();
        next.bits = depthStencil;
        ::glGetFloatv(GL_DEPTH_CLEAR_VALUE, &next.depth);
        ::glGetIntegerv(GL_STENCIL_CLEAR_VALUE, &next.stencil);
        next.stencilWriteMask = static_cast<GLuint>(stencilWrite);
    }
    if (hold) {
        std::lock_guard<std::mutex> lock(s_heldMutex);
        // There is one slot, so a clear waiting for another target keeps it and the new one runs
        // now.
        const bool otherHeld = held::s_pending.load(std::memory_order_relaxed) &&
                               (s_held.context != next.context || s_held.surface != next.surface ||
                                s_held.framebuffer != next.framebuffer);
        if (!otherHeld) {
            s_held = next;
            held::s_pending.store(true, std::memory_order_relaxed);
            held::s_testsMayBeOn.store(true, std::memory_order_relaxed);
        }
        hold = !otherHeld;
    }
    if (!hold) {
        clear(mask);
        return;
    }
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::Clear);
    // Typically the colour bit, which is never held.
    if (mask & ~depthStencil)
        ::glClear(mask & ~depthStencil);
}

void settleHeldClear()
{
    held::settleBeforeClear();
}

// Reads the flag without the lock and does not compare targets: the pending clear may belong to
// another context or frame buffer.
bool isDepthStencilClearHeld()
{
    return held::s_pending.load(std::memory_order_relaxed);
}

// Discards without clearing, and works whether or not that context is current. A null context is
// ignored.
void forgetHeldClear(void* eglContext)
{
    std::lock_guard<std::mutex> lock(s_heldMutex);
    if (eglContext && s_held.context == static_cast<EGLContext>(eglContext))
        held::s_pending.store(false, std::memory_order_relaxed);
}

// All three are required, since an array object that can be made but not bound or deleted is of no
// use.
bool hasVertexArrayEntryPoints()
{
    const auto& p = glExtensionProcs();
    return p.bindVertexArray && p.genVertexArrays && p.deleteVertexArrays;
}

bool hasMapBufferEntryPoints()
{
    const auto& p = glExtensionProcs();
    return p.mapBuffer && p.unmapBuffer;
}

void bindVertexArray(GLuint vao)
{
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::BindVertexArray);
    if (auto f = glExtensionProcs().bindVertexArray)
        f(vao);
}

// Without the extension the names become 0, the default vertex array, so callers never see
// uninitialised values.
void genVertexArrays(GLsizei n, GLuint* out)
{
    if (auto f = glExtensionProcs().genVertexArrays) {
        f(n, out);
        return;
    }
    for (GLsizei i = 0; i < n; ++i)
        out[i] = 0;
}

void deleteVertexArrays(GLsizei n, const GLuint* vaos)
{
    if (auto f = glExtensionProcs().deleteVertexArrays)
        f(n, vaos);
}

// A missing entry point gives null, as a failed mapping does, so one null check covers both.
void* mapBuffer(GLenum target, GLenum access)
{
    if (GLCallCounter::s_enabled)
        GLCallCounter::record(GLCall::MapBuffer);
    if (auto f = glExtensionProcs().mapBuffer)
        return f(target, access);
    return nullptr;
}

// GL_FALSE is also GL's own answer when the mapped contents were lost, so callers cannot tell that
// from a missing entry point.
GLboolean unmapBuffer(GLenum target)
{
    if (auto f = glExtensionProcs().unmapBuffer)
        return f(target);
    return GL_FALSE;
}

} // namespace glc
} // namespace e2d
