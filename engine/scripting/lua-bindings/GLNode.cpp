/*
 * Lets a Lua function issue its own GL calls in the middle of the engine's rendering. draw only
 * queues a command; when the renderer runs it, onDraw looks up the node's handler and calls it
 * with the transform as a table of 16 numbers and the flags. A guard object reads the GL state
 * before the call and restores it afterwards, so the engine's later draws do not inherit the
 * script's changes.
 */
#include "scripting/lua-bindings/GLNode.h"

#include "renderer/Renderer.h"
#include "scripting/lua-bindings/LuaEngine.h"
#include "scripting/lua-bindings/LuaStack.h"
#include "scripting/lua-bindings/ScriptHandlerMgr.h"

#include "renderer/GLStateCache.h"

#include <GLES2/gl2.h>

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
    // Needs a current GL context, as the saved values are read from GL itself.
    GLStateGuard()
    {
        glGetIntegerv(GL_CURRENT_PROGRAM, &_program);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &_activeTexture);
        glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &_units);
        // Keeps the loops inside the fixed arrays: a device reporting 32 units has its first 16
        // saved.
        _units = std::clamp(_units, 0, kUnits);
        for (GLint unit = 0; unit < _units; ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &_textures[unit]);
        }
        // The loop above moved the active unit; the handler must start with the one the engine had
        // selected.
        glActiveTexture(static_cast<GLenum>(_activeTexture));
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &_arrayBuffer);
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &_elementBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_framebuffer);
        glGetIntegerv(GL_VIEWPORT, _viewport);
        glGetIntegerv(GL_BLEND_SRC_RGB, &_blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &_blendDestination);
        _blend = glIsEnabled(GL_BLEND);
        _depthTest = glIsEnabled(GL_DEPTH_TEST);
        _scissorTest = glIsEnabled(GL_SCISSOR_TEST);
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &_attributes);
        _attributes = std::clamp(_attributes, 0, kAttributes);
        for (GLint i = 0; i < _attributes; ++i) {
            glGetVertexAttribiv(static_cast<GLuint>(i), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &_attributeEnabled[i]);
        }
    }

    ~GLStateGuard()
    {
        glUseProgram(static_cast<GLuint>(_program));
        for (GLint unit = 0; unit < _units; ++unit) {
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(_textures[unit]));
        }
        // Must follow the loop, since glBindTexture acts on whichever unit is active.
        glActiveTexture(static_cast<GLenum>(_activeTexture));
        glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(_arrayBuffer));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLuint>(_elementBuffer));
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_framebuffer));
        glViewport(_viewport[0], _viewport[1], _viewport[2], _viewport[3]);
        glBlendFunc(static_cast<GLenum>(_blendSource), static_cast<GLenum>(_blendDestination));
        setEnabled(GL_BLEND, _blend);
        setEnabled(GL_DEPTH_TEST, _depthTest);
        setEnabled(GL_SCISSOR_TEST, _scissorTest);
        for (GLint i = 0; i < _attributes; ++i) {
            if (_attributeEnabled[i]) {
                glEnableVertexAttribArray(static_cast<GLuint>(i));
            } else {
                glDisableVertexAttribArray(static_cast<GLuint>(i));
            }
        }
        // Engine drawing inside the handler may have moved the cache along.
        GL::syncStateCache();
    }

    // A copy would restore the same state a second time, at the end of its own life.
    GLStateGuard(const GLStateGuard&) = delete;
    GLStateGuard& operator=(const GLStateGuard&) = delete;

private:
    static constexpr GLint kUnits = 16;
    static constexpr GLint kAttributes = 16;

    static void setEnabled(GLenum capability, GLboolean on)
    {
        if (on) {
            glEnable(capability);
        } else {
            glDisable(capability);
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
    // The caller does not own the result and must retain it to keep it.
    node->autorelease();
    return node;
}

GLNode::~GLNode() = default;

void GLNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    _customCommand.init(_globalZOrder);
    // The transform is copied because the command runs after draw has returned. The node is
    // captured as a bare pointer, so it must stay alive until then.
    _customCommand.func = [this, transform, flags] { onDraw(transform, flags); };
    renderer->addCommand(&_customCommand);
}

void GLNode::onDraw(const Mat4& transform, std::uint32_t flags)
{
    const int handler =
        ScriptHandlerMgr::getInstance()->getObjectHandler(this, ScriptHandlerMgr::HandlerType::GL_NODE_DRAW);
    // Without a handler the costly state queries are skipped.
    if (handler == 0) {
        return;
    }
    LuaEngine* engine = LuaEngine::peekInstance();
    if (!engine) {
        return;
    }
    LuaStack* stack = engine->getLuaStack();
    lua_State* L = stack->getLuaState();
    // Declared before the Lua frame, so it is destroyed after it and restores GL once the script
    // is done.
    GLStateGuard guard;
    {
        LuaStack::Frame frame(*stack);
        lua_createtable(L, 16, 0);
        for (int i = 0; i < 16; ++i) {
            stack->pushFloat(transform.m[i]);
            // Lua counts from 1, so m[0] lands at index 1 and m[15] at 16; the call pops the
            // number, leaving the table on top.
            lua_rawseti(L, -2, i + 1);
        }
        stack->pushInt(static_cast<int>(flags));
        // The 2 counts the arguments pushed above: the table, then the flags.
        stack->executeFunctionByHandler(handler, 2);
        stack->clean();
    }
}

} // namespace e2d
