/*
 * Lets a script draw with its own GL calls in the middle of the engine's frame. draw only queues a
 * command holding the transform and flags; when the renderer runs it, onDraw looks up the node's
 * handler, builds its two arguments and calls it. A guard object saves the GL state before the
 * call and restores it on leaving the function, so the renderer's next commands find what they
 * expect.
 */
#include "scripting/lua-bindings/gl/GLNode.h"

#include "base/GLCalls.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "scripting/lua-bindings/registries/ScriptHandlerMgr.h"
#include "scripting/lua-bindings/runtime/LuaEngine.h"
#include "scripting/lua-bindings/runtime/LuaStack.h"

#include <algorithm>
#include <new>

extern "C" {
#include "lua.h"
}

namespace e2d {

namespace {

// The GL state the engine's state cache and renderer rely on between their
// own calls, saved before a draw handler and put back after it.
class GLStateGuard {
public:
    GLStateGuard()
    {
        glc::getIntegerv(GL_CURRENT_PROGRAM, &_program);
        glc::getIntegerv(GL_ACTIVE_TEXTURE, &_activeTexture);
        glc::getIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_units);
        // Limits the loops to the size of the array: a driver reporting 32 units has units 0 to 15
        // saved and restored.
        _units = std::clamp(_units, 0, kUnits);
        for (GLint unit = 0; unit < _units; ++unit) {
            glc::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glc::getIntegerv(GL_TEXTURE_BINDING_2D, &_textures[unit]);
        }
        // The loop has moved the active unit; this puts it back, so saving changes nothing.
        glc::activeTexture(static_cast<GLenum>(_activeTexture));
        glc::getIntegerv(GL_ARRAY_BUFFER_BINDING, &_arrayBuffer);
        glc::getIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &_elementBuffer);
        glc::getIntegerv(GL_FRAMEBUFFER_BINDING, &_framebuffer);
        glc::getIntegerv(GL_VIEWPORT, _viewport);
        glc::getIntegerv(GL_BLEND_SRC_RGB, &_blendSource);
        glc::getIntegerv(GL_BLEND_DST_RGB, &_blendDestination);
        _blend = glc::isEnabled(GL_BLEND);
        _depthTest = glc::isEnabled(GL_DEPTH_TEST);
        _scissorTest = glc::isEnabled(GL_SCISSOR_TEST);
        glc::getIntegerv(GL_MAX_VERTEX_ATTRIBS, &_attributes);
        _attributes = std::clamp(_attributes, 0, kAttributes);
        for (GLint i = 0; i < _attributes; ++i) {
            glc::getVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &_attributeEnabled[i]);
        }
    }

    ~GLStateGuard()
    {
        glc::useProgram(static_cast<GLuint>(_program));
        for (GLint unit = 0; unit < _units; ++unit) {
            glc::activeTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glc::bindTexture(GL_TEXTURE_2D, static_cast<GLuint>(_textures[unit]));
        }
        // After the loop, because each bindTexture needs its own unit active.
        glc::activeTexture(static_cast<GLenum>(_activeTexture));
        glc::bindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(_arrayBuffer));
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(_elementBuffer));
        glc::bindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_framebuffer));
        glc::viewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
        glc::blendFunc(static_cast<GLenum>(_blendSource), static_cast<GLenum>(_blendDestination));
        setEnabled(GL_BLEND, _blend);
        setEnabled(GL_DEPTH_TEST, _depthTest);
        setEnabled(GL_SCISSOR_TEST, _scissorTest);
        for (GLint i = 0; i < _attributes; ++i) {
            if (_attributeEnabled[i]) {
                glc::enableVertexAttribArray(static_cast<GLuint>(i));
            } else {
                glc::disableVertexAttribArray(static_cast<GLuint>(i));
            }
        }
        // Engine drawing inside the handler may have moved the cache along.
        GL::syncStateCache();
    }

    // A copy would restore the same state a second time, when it may have moved on.
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

private:
    static constexpr GLint kUnits = 16;
    static constexpr GLint kAttributes = 16;

    static void setEnabled(GLenum capability, GLboolean on)
    {
        if (on) {
            glc::enable(capability);
        } else {
            glc::disable(capability);
        }
    }

    GLint _program = 0;
    GLint _activeTexture = GL_TEXTURE0;
    GLint _units = 0;
    GLint _textures[kUnits] = {};
    GLint _arrayBuffer = 0;
    GLint _elementBuffer = 0;
    GLint _framebuffer = 0;
    GLint _viewport[4] = {};
    // GL's initial blend factors, kept if the queries write nothing.
    GLint _blendSource = GL_ONE;
    GLint _blendDestination = GL_ZERO;
    GLboolean _blend = GL_FALSE;
    GLboolean _depthTest = GL_FALSE;
    GLboolean _scissorTest = GL_FALSE;
    GLint _attributes = 0;
    GLint _attributeEnabled[kAttributes] = {};
};

} // namespace

GLNode* GLNode::create()
{
    auto* node = new (std::nothrow) GLNode();
    if (!node) {
        return nullptr;
    }
    node->autorelease();
    return node;
}

GLNode::~GLNode() = default;

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _customCommand.init(_globalZOrder);
    // Copies the transform and flags, since the renderer runs this after draw has returned and the
    // references would be stale; the node itself is held by plain pointer and must live until
    // then.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const Mat4& transform, std::uint32_t flags)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    // Leaves before the guard, so a node without a handler costs no GL queries.
    if (handler == 0) {
        return;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Outside the inner block, so it is destroyed last: the state goes back after the handler has
    // run and the stack frame is closed.
    GLStateGuard guard;
    {
        LuaStack::Frame frame(*stack);
        lua_createtable(L, 16, 0);
        for (int i = 0; i < 16; ++i) {
            stack->pushFloat(transform.m[i]);
            // Lua arrays start at 1: m[0] becomes entry 1 and m[15] entry 16. The table lies below
            // the pushed value, hence -2, and the call pops the value.
            lua_rawseti(L, -2, i + 1);
        }
        stack->pushInt(static_cast<int>(flags));
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    }
}

} // namespace e2d
