// The "gl" module: OpenGL ES 2.0 for scripts one entry point at a time, plus
// one-name creation and deletion of GL objects, string and table results and
// the engine's vertex-attribute switch. Each function is registered with its
// check-failure message (the upvalue every function reads). The functions
// that take or return blocks of data are in LuaGLModuleData.cpp.

#include "scripting/lua-bindings/gl/LuaGLSupport.h"

#include "renderer/GLStateCache.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2d::luagl {

namespace {

// Script numbers as the GL parameter types.
template <typename T> T glArgument(lua_State* L, int index);
// Serves GLenum and GLbitfield parameters too, since GL defines them as the same unsigned int. A
// parameter type with no specialization here has no body to link to, so a new entry point with
// another type needs one added.
template <> GLuint glArgument<GLuint>(lua_State* L, int index)
{
    return unsignedAt(L, index);
}
// Also covers GLsizei, which is the same int type: widths, heights and counts of the plain entry
// points come through here with their sign kept.
template <> GLint glArgument<GLint>(lua_State* L, int index)
{
    return signedAt(L, index);
}
template <> GLfloat glArgument<GLfloat>(lua_State* L, int index)
{
    return floatAt(L, index);
}
// Reached by entries such as depthMask and colorMask, whose flags are therefore script numbers: a
// Lua boolean fails the number test before this runs. Through the mask 256 becomes 0, which is
// GL_FALSE, and 257 becomes 1.
template <> GLboolean glArgument<GLboolean>(lua_State* L, int index)
{
    // The integer's low byte.
    return static_cast<GLboolean>(signedAt(L, index) & 0xFF);
}

// Every parameter of a plain entry point comes from a script number.
template <typename T> bool isNumberArgument(lua_State* L, int index, tolua_Error* error)
{
    // The 0 says the argument has no default, so a missing one fails like one of the wrong type.
    // Strings that Lua can convert to a number pass.
    return tolua_isnumber(L, index, 0, error) != 0;
}

// An entry point whose parameters are all numbers: tests them, converts
// them by type and calls it.
template <auto Entry> struct Plain;
// Deduces P from the function pointer's own type, so the number and types of script arguments
// follow the GL declaration and can't drift from it. It matches functions returning void; an entry
// point with a result, such as createShader, needs a function of its own.
template <typename... P, void (*Entry)(P...)> struct Plain<Entry> {
    static int call(lua_State* L)
    {
        tolua_Error error{};
        int index = 0;
        // The fold runs left to right and stops at the first failure, so index counts 1, 2, 3 in
        // step with P and error describes the first bad argument. With no parameters, as for
        // flush, the fold is true.
        const bool numbers = (isNumberArgument<P>(L, ++index, &error) && ...);
        // Extra arguments are refused as well: with two parameters, as in blendFunc, stack
        // position 3 has to be empty.
        if (!numbers || !tolua_isnoobj(L, static_cast<int>(sizeof...(P)) + 1, &error)) {
            // Raises a Lua error, so control leaves the function here and GL isn't called with
            // unchecked values.
            tolua_error(L, messageOf(L), &error);
            return 0;
        }
        // Produces the indices 0 to n-1, which invoke pairs with the parameter types.
        invoke(L, std::index_sequence_for<P...>{});
        return 0;
    }

    // The attribute is for entry points without parameters, where the expansion is empty and L
    // goes unused.
    template <std::size_t... I> static void invoke([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
    {
        // C++ leaves the order of evaluating these arguments open, which does no harm because the
        // conversions read fixed stack positions instead of popping. The + 1 is there because Lua
        // positions start at 1: for blendFunc this reads positions 1 and 2.
        Entry(glArgument<P>(L, static_cast<int>(I) + 1)...);
    }
};

// Gives Plain the shape of a lua_CFunction, so the registration table can hold one instance per GL
// function.
template <auto Entry> int plain(lua_State* L)
{
    return Plain<Entry>::call(L);
}

// Kept apart from plain because the number is read as unsigned and then cast, where plain would
// read a GLint parameter with signedAt. The cast keeps the bits, so an unsigned 4294967295 reaches
// GL as -1.
int clearStencil(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    glc::clearStencil(static_cast<GLint>(unsignedAt(L, 1)));
    return 0;
}

// Reads the first vertex and the count as unsigned before the cast, as clearStencil does, which is
// why it isn't registered through plain. A count that turns negative in the cast is left for GL to
// reject.
int drawArrays(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number});
    glc::drawArrays(unsignedAt(L, 1), static_cast<GLint>(unsignedAt(L, 2)), static_cast<GLsizei>(unsignedAt(L, 3)));
    return 0;
}

// Needs its own function because plain handles numbers alone. The binding takes effect when the
// program is next linked, so scripts have to call this before _linkProgram.
int bindAttribLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::String});
    glc::bindAttribLocation(unsignedAt(L, 1), unsignedAt(L, 2), tolua_tostring(L, 3, ""));
    return 0;
}

// Unlike the flags of the plain functions, the fourth argument has to be a Lua boolean. The last
// one is a byte offset into a buffer and not a table of data, so the vertex buffer has to be bound
// to GL_ARRAY_BUFFER before this call.
int vertexAttribPointer(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Boolean, Arg::Number, Arg::Number});
    // Widened to pointer size first, so the later cast to a pointer keeps the value. An offset of
    // 12 becomes the pointer value 12, which GL takes as 12 bytes into the bound buffer.
    const auto offset = static_cast<std::intptr_t>(signedAt(L, 6));
    glc::vertexAttribPointer(unsignedAt(L, 1), signedAt(L, 2), unsignedAt(L, 3),
                             lua_toboolean(L, 4) ? GL_TRUE : GL_FALSE, signedAt(L, 5),
                             reinterpret_cast<const void*>(offset));
    return 0;
}

// Goes to the engine's own switch instead of a glc entry point, so that the engine's code does the
// enabling. The number is read as signed and its bits are kept: -1 arrives as 0xFFFFFFFF.
int enableVertexAttribs(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    GL::enableVertexAttribs(static_cast<std::uint32_t>(signedAt(L, 1)));
    return 0;
}

// One new object name.
template <void (*Generate)(GLsizei, GLuint*)> int createName(lua_State* L, std::initializer_list<Arg> kinds)
{
    // The expected arguments come from the caller, because some of the creating functions demand a
    // number and others accept nothing.
    checkArguments(L, messageOf(L), kinds);
    // Starts at 0, the name GL reserves for no object, so a script gets 0 if GL generates nothing.
    GLuint name = 0;
    Generate(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

int createBuffer(lua_State* L)
{
    return createName<glc::genBuffers>(L, {});
}

// The script has to pass one number, but its value plays no part: createName makes a single name
// whatever it is. Calling without it raises the argument error.
int createFramebuffer(lua_State* L)
{
    return createName<glc::genFramebuffers>(L, {Arg::Number});
}

// Takes the same required but unread number as createFramebuffer.
int createRenderbuffer(lua_State* L)
{
    return createName<glc::genRenderbuffers>(L, {Arg::Number});
}

int createTexture(lua_State* L)
{
    return createName<glc::genTextures>(L, {});
}

// GL returns a program's name directly instead of writing it through a pointer, so createName
// doesn't fit. The result is 0 when GL can't create one.
int createProgram(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    lua_pushnumber(L, glc::createProgram());
    return 1;
}

// A shader type GL doesn't know gives 0, with the reason left for getError.
int createShader(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushnumber(L, glc::createShader(unsignedAt(L, 1)));
    return 1;
}

// Deletes the one object named.
template <void (*Delete)(GLsizei, const GLuint*)> int deleteName(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    // Held in a local because GL wants the address of an array of names, here an array of one. GL
    // silently ignores a name of 0. Programs and shaders are deleted through plain instead, as GL
    // takes their names by value.
    const GLuint name = unsignedAt(L, 1);
    Delete(1, &name);
    return 0;
}

// Pushes a real Lua boolean. The number 0 counts as true in Lua, so handing back GL_FALSE as a
// number would make a script's plain if succeed.
template <GLboolean (*Is)(GLuint)> int isName(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushboolean(L, Is(unsignedAt(L, 1)) != GL_FALSE);
    return 1;
}

// The argument names a capability and not an object. A capability GL doesn't know gives false and
// leaves an error for getError.
int isEnabled(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushboolean(L, glc::isEnabled(unsignedAt(L, 1)) != GL_FALSE);
    return 1;
}

// Reading the error also clears it in GL, so a second call doesn't report the same one again. 0
// means no error.
int getError(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    lua_pushnumber(L, glc::getError());
    return 1;
}

// Reports on the framebuffer bound to the target at the time of the call, so a script binds it and
// attaches its images first. A result of 0 means the query itself failed.
int checkFramebufferStatus(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushnumber(L, glc::checkFramebufferStatus(unsignedAt(L, 1)));
    return 1;
}

// Splits the extension string at spaces and commas; the character right
// after a separator always starts the next name.
int getSupportedExtensions(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    // GL returns null on failure, for example with no current context; the next line turns that
    // into an empty string and so into an empty table.
    const auto* text = reinterpret_cast<const char*>(glc::getString(GL_EXTENSIONS));
    std::string copy = text ? text : "";
    const std::size_t n = copy.size();
    std::vector<std::string> names;
    // Handled apart because the loop below would push one empty name for an empty string: i == n
    // holds on its first step.
    if (n == 0) {
        lua_newtable(L);
        return 1;
    }
    std::size_t start = 0;
    // Runs one step past the last character, so the end of the string closes the last name just as
    // a separator would.
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == n || copy[i] == ' ' || copy[i] == ',') {
            names.push_back(copy.substr(start, i - start));
            start = i + 1;
            // Steps over the character after the separator without testing it. For "A B " the
            // names are "A" and "B": the space at 3 sets start to 4 and moves i past n, so the
            // trailing space adds no empty name. For "A, B" the second name keeps its space, " B".
            ++i;
        }
    }
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        // The table lies below the pushed string, hence -2. The call pops the string, so the stack
        // doesn't grow with the number of names, and i + 1 makes the list start at 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// The result is signed: GL answers -1 when the linked program has no active attribute of that
// name, which includes one the shader compiler removed as unused.
int getAttribLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::String});
    lua_pushnumber(L, glc::getAttribLocation(unsignedAt(L, 1), tolua_tostring(L, 2, "")));
    return 1;
}

// Gives -1 for a name that isn't an active uniform. GL ignores uniform uploads to location -1, so
// a script may pass the result on untested. Locations hold until the program is linked again.
int getUniformLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::String});
    lua_pushnumber(L, glc::getUniformLocation(unsignedAt(L, 1), tolua_tostring(L, 2, "")));
    return 1;
}

// Serves programs and shaders, whose queries share a signature. Results come back as numbers, so a
// script has to compare a compile or link status with 0 or 1: a failed status of 0 is still true
// in a Lua condition.
template <void (*Get)(GLuint, GLenum, GLint*)> int getParameter(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    // GL writes nothing when it rejects the object or the parameter name, and the script then gets
    // this 0.
    GLint value = 0;
    Get(unsignedAt(L, 1), unsignedAt(L, 2), &value);
    lua_pushnumber(L, value);
    return 1;
}

// Queries through the float variant, so settings that are GL constants come back as numbers too;
// GL_LINEAR, 9729, is exact as a float. It reads the texture bound to the target on the active
// unit.
int getTexParameter(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    GLfloat value = 0;
    glc::getTexParameterfv(unsignedAt(L, 1), unsignedAt(L, 2), &value);
    lua_pushnumber(L, value);
    return 1;
}

// A text GL writes into a buffer of the size it reports (a valid empty
// string when it reports 0).
template <void (*GetSize)(GLuint, GLenum, GLint*), void (*GetText)(GLuint, GLsizei, GLsizei*, GLchar*)>
int getText(lua_State* L, GLenum sizeName)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    const GLuint object = unsignedAt(L, 1);
    GLint size = 0;
    GetSize(object, sizeName, &size);
    // One zero more than GL asks for, so the text ends even if GL writes nothing. A log "ok" is
    // reported as 3 with its closing zero, giving a block of 4 of which GL may fill 3.
    std::vector<GLchar> text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, 0);
    if (size > 0) {
        GetText(object, size, nullptr, text.data());
    }
    // Copies up to the first zero, so the vector can go when the function returns.
    lua_pushstring(L, text.data());
    return 1;
}

// Empty until the program has been linked or validated with something to report.
int getProgramInfoLog(lua_State* L)
{
    return getText<glGetProgramiv, glc::getProgramInfoLog>(L, GL_INFO_LOG_LENGTH);
}

int getShaderInfoLog(lua_State* L)
{
    return getText<glGetShaderiv, glc::getShaderInfoLog>(L, GL_INFO_LOG_LENGTH);
}

// Returns the source as GL holds it, that is, what _shaderSource last gave the shader. The length
// parameter differs from the one for logs, which is why getText takes it as an argument.
int getShaderSource(lua_State* L)
{
    return getText<glGetShaderiv, glc::getShaderSource>(L, GL_SHADER_SOURCE_LENGTH);
}

// Shared by attributes and uniforms, whose GL queries have the same signature. Returns three
// values: size, type, name. The length asked for is that of the program's longest active name of
// that kind, so one buffer fits whichever index the script asks about.
template <void (*GetActive)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>
int getActive(lua_State* L, GLenum lengthName)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    const GLuint program = unsignedAt(L, 1);
    GLint length = 0;
    glc::getProgramiv(program, lengthName, &length);
    std::vector<GLchar> name(static_cast<std::size_t>(length > 0 ? length : 0) + 1, 0);
    // GL leaves size and type alone when it rejects the index, so these markers survive and the
    // script sees -1, -1 and an empty name.
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    GetActive(program, unsignedAt(L, 2), length > 0 ? length : 0, nullptr, &size, &type, name.data());
    lua_pushnumber(L, size);
    // GLenum is unsigned, so the marker would reach the script as 4294967295; this turns it back
    // into -1 to match size.
    lua_pushnumber(L, type == static_cast<GLenum>(-1) ? -1.0 : static_cast<double>(type));
    lua_pushstring(L, name.data());
    return 3;
}

// The length parameter has to be of the same kind as the query: with the uniform length here, a
// longer attribute name would be cut short.
int getActiveAttrib(lua_State* L)
{
    return getActive<glc::getActiveAttrib>(L, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
}

// A uniform array is one entry, with its element count as the size; a plain uniform has size 1.
int getActiveUniform(lua_State* L)
{
    return getActive<glc::getActiveUniform>(L, GL_ACTIVE_UNIFORM_MAX_LENGTH);
}

int getAttachedShaders(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    const GLuint program = unsignedAt(L, 1);
    GLint count = 0;
    glc::getProgramiv(program, GL_ATTACHED_SHADERS, &count);
    std::vector<GLuint> shaders(static_cast<std::size_t>(count > 0 ? count : 0));
    // GL sets this to the number of names it really stored. It stays 0 when the call is skipped or
    // fails, and the script then gets an empty table.
    GLsizei written = 0;
    if (count > 0) {
        glc::getAttachedShaders(program, count, &written, shaders.data());
    }
    lua_createtable(L, written, 0);
    for (GLsizei i = 0; i < written; ++i) {
        lua_pushnumber(L, shaders[static_cast<std::size_t>(i)]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// One row of the registration table: the name scripts use, the function, and the GL name quoted in
// error messages. The two names can differ, as with _createBuffer and glGenBuffers.
struct Entry {
    const char* name;
    lua_CFunction function;
    const char* glName;
};

} // namespace

// Expects the table that is to hold the module on top of the Lua stack and leaves the stack as it
// found it. Adding a GL function means adding a row: with plain if it returns nothing and takes
// numbers alone, otherwise with a function that checks its own arguments.
void registerGLModule(lua_State* L)
{
    // In registration order.
    const Entry entries[] = {
        {"getSupportedExtensions", getSupportedExtensions, "glGetSupportedExtensions"},
        {"activeTexture", plain<glc::activeTexture>, "glActiveTexture"},
        {"_attachShader", plain<glc::attachShader>, "glAttachShader"},
        {"_bindAttribLocation", bindAttribLocation, "glBindAttribLocation"},
        {"_bindBuffer", plain<glc::bindBuffer>, "glBindBuffer"},
        {"_bindFramebuffer", plain<glc::bindFramebuffer>, "glBindFramebuffer"},
        {"_bindRenderbuffer", plain<glc::bindRenderbuffer>, "glBindRenderbuffer"},
        {"_bindTexture", plain<glc::bindTexture>, "glBindTexture"},
        {"blendColor", plain<glc::blendColor>, "glBlendColor"},
        {"blendEquation", plain<glc::blendEquation>, "glBlendEquation"},
        {"blendEquationSeparate", plain<glc::blendEquationSeparate>, "glBlendEquationSeparate"},
        {"blendFunc", plain<glc::blendFunc>, "glBlendFunc"},
        {"blendFuncSeparate", plain<glc::blendFuncSeparate>, "glBlendFuncSeparate"},
        {"bufferData", bufferData, "glBufferData"},
        {"bufferSubData", bufferSubData, "glBufferSubData"},
        {"checkFramebufferStatus", checkFramebufferStatus, "glCheckFramebufferStatus"},
        {"clear", plain<glc::clear>, "glClear"},
        {"clearColor", plain<glc::clearColor>, "glClearColor"},
        {"clearDepthf", plain<glc::clearDepthf>, "glClearDepthf"},
        {"clearStencil", clearStencil, "glClearStencil"},
        {"colorMask", plain<glc::colorMask>, "glColorMask"},
        {"_compileShader", plain<glc::compileShader>, "glCompileShader"},
        {"compressedTexImage2D", compressedTexImage2D, "glCompressedTexImage2D"},
        {"compressedTexSubImage2D", compressedTexSubImage2D, "glCompressedTexSubImage2D"},
        {"copyTexImage2D", plain<glc::copyTexImage2D>, "glCopyTexImage2D"},
        {"copyTexSubImage2D", plain<glc::copyTexSubImage2D>, "glCopyTexSubImage2D"},
        {"_createProgram", createProgram, "glCreateProgram"},
        {"_createShader", createShader, "glCreateShader"},
        {"cullFace", plain<glc::cullFace>, "glCullFace"},
        {"_deleteBuffer", deleteName<glc::deleteBuffers>, "glDeleteBuffers"},
        {"_deleteFramebuffer", deleteName<glc::deleteFramebuffers>, "glDeleteFramebuffers"},
        {"_deleteProgram", plain<glc::deleteProgram>, "glDeleteProgram"},
        {"_deleteRenderbuffer", deleteName<glc::deleteRenderbuffers>, "glDeleteRenderbuffers"},
        {"_deleteShader", plain<glc::deleteShader>, "glDeleteShader"},
        {"_deleteTexture", deleteName<glc::deleteTextures>, "glDeleteTextures"},
        {"depthFunc", plain<glc::depthFunc>, "glDepthFunc"},
        {"depthMask", plain<glc::depthMask>, "glDepthMask"},
        {"depthRangef", plain<glc::depthRangef>, "glDepthRangef"},
        {"detachShader", plain<glc::detachShader>, "glDetachShader"},
        {"disable", plain<glc::disable>, "glDisable"},
        {"disableVertexAttribArray", plain<glc::disableVertexAttribArray>, "glDisableVertexAttribArray"},
        {"drawArrays", drawArrays, "glDrawArrays"},
        {"drawElements", drawElements, "glDrawElements"},
        {"enable", plain<glc::enable>, "glEnable"},
        {"enableVertexAttribArray", plain<glc::enableVertexAttribArray>, "glEnableVertexAttribArray"},
        {"finish", plain<glc::finish>, "glFinish"},
        {"flush", plain<glc::flush>, "glFlush"},
        {"framebufferRenderbuffer", plain<glc::framebufferRenderbuffer>, "glFramebufferRenderbuffer"},
        {"framebufferTexture2D", plain<glc::framebufferTexture2D>, "glFramebufferTexture2D"},
        {"frontFace", plain<glc::frontFace>, "glFrontFace"},
        {"_createBuffer", createBuffer, "glGenBuffers"},
        {"_createFramebuffer", createFramebuffer, "glGenFramebuffers"},
        {"_createRenderbuffer", createRenderbuffer, "glGenRenderbuffers"},
        {"_createTexture", createTexture, "glGenTextures"},
        {"generateMipmap", plain<glc::generateMipmap>, "glGenerateMipmap"},
        {"_getActiveAttrib", getActiveAttrib, "glGetActiveAttrib"},
        {"_getActiveUniform", getActiveUniform, "glGetActiveUniform"},
        {"_getAttachedShaders", getAttachedShaders, "glGetAttachedShaders"},
        {"_getAttribLocation", getAttribLocation, "glGetAttribLocation"},
        {"getError", getError, "glGetError"},
        {"_getProgramInfoLog", getProgramInfoLog, "glGetProgramInfoLog"},
        {"_getProgramParameter", getParameter<glc::getProgramiv>, "glGetProgramiv"},
        {"_getShaderInfoLog", getShaderInfoLog, "glGetShaderInfoLog"},
        {"_getShaderSource", getShaderSource, "glGetShaderSource"},
        {"_getShaderParameter", getParameter<glc::getShaderiv>, "glGetShaderiv"},
        {"getTexParameter", getTexParameter, "glGetTexParameterfv"},
        {"_getUniformLocation", getUniformLocation, "glGetUniformLocation"},
        {"_getUniform", getUniform, "glGetUniformfv"},
        {"hint", plain<glc::hint>, "glHint"},
        {"isBuffer", isName<glc::isBuffer>, "glIsBuffer"},
        {"isEnabled", isEnabled, "glIsEnabled"},
        {"isFramebuffer", isName<glc::isFramebuffer>, "glIsFramebuffer"},
        {"isProgram", isName<glc::isProgram>, "glIsProgram"},
        {"isRenderbuffer", isName<glc::isRenderbuffer>, "glIsRenderbuffer"},
        {"isShader", isName<glc::isShader>, "glIsShader"},
        {"isTexture", isName<glc::isTexture>, "glIsTexture"},
        {"lineWidth", plain<glc::lineWidth>, "glLineWidth"},
        {"_linkProgram", plain<glc::linkProgram>, "glLinkProgram"},
        {"pixelStorei", plain<glc::pixelStorei>, "glPixelStorei"},
        {"polygonOffset", plain<glc::polygonOffset>, "glPolygonOffset"},
        {"readPixels", readPixels, "glReadPixels"},
        {"releaseShaderCompiler", plain<glc::releaseShaderCompiler>, "glReleaseShaderCompiler"},
        {"renderbufferStorage", plain<glc::renderbufferStorage>, "glRenderbufferStorage"},
        {"sampleCoverage", plain<glc::sampleCoverage>, "glSampleCoverage"},
        {"scissor", plain<glc::scissor>, "glScissor"},
        {"_shaderSource", shaderSource, "glShaderSource"},
        {"stencilFunc", plain<glc::stencilFunc>, "glStencilFunc"},
        {"stencilFuncSeparate", plain<glc::stencilFuncSeparate>, "glStencilFuncSeparate"},
        {"stencilMask", plain<glc::stencilMask>, "glStencilMask"},
        {"stencilMaskSeparate", plain<glc::stencilMaskSeparate>, "glStencilMaskSeparate"},
        {"stencilOp", plain<glc::stencilOp>, "glStencilOp"},
        {"stencilOpSeparate", plain<glc::stencilOpSeparate>, "glStencilOpSeparate"},
        {"_texImage2D", texImage2D, "glTexImage2D"},
        {"texParameterf", plain<glc::texParameterf>, "glTexParameterf"},
        {"texParameteri", plain<glc::texParameteri>, "glTexParameteri"},
        {"_texSubImage2D", texSubImage2D, "glTexSubImage2D"},
        {"uniform1f", plain<glc::uniform1f>, "glUniform1f"},
        {"uniform1fv", uniform1fv, "glUniform1fv"},
        {"uniform1i", plain<glc::uniform1i>, "glUniform1i"},
        {"uniform1iv", uniform1iv, "glUniform1iv"},
        {"uniform2f", plain<glc::uniform2f>, "glUniform2f"},
        {"uniform2fv", uniform2fv, "glUniform2fv"},
        {"uniform2i", plain<glc::uniform2i>, "glUniform2i"},
        {"uniform2iv", uniform2iv, "glUniform2iv"},
        {"uniform3f", plain<glc::uniform3f>, "glUniform3f"},
        {"uniform3fv", uniform3fv, "glUniform3fv"},
        {"uniform3i", plain<glc::uniform3i>, "glUniform3i"},
        {"uniform3iv", uniform3iv, "glUniform3iv"},
        {"uniform4f", plain<glc::uniform4f>, "glUniform4f"},
        {"uniform4fv", uniform4fv, "glUniform4fv"},
        {"uniform4i", plain<glc::uniform4i>, "glUniform4i"},
        {"uniform4iv", uniform4iv, "glUniform4iv"},
        {"uniformMatrix2fv", uniformMatrix2fv, "glUniformMatrix2fv"},
        {"uniformMatrix3fv", uniformMatrix3fv, "glUniformMatrix3fv"},
        {"uniformMatrix4fv", uniformMatrix4fv, "glUniformMatrix4fv"},
        {"_useProgram", plain<glc::useProgram>, "glUseProgram"},
        {"_validateProgram", plain<glc::validateProgram>, "glValidateProgram"},
        {"vertexAttrib1f", plain<glc::vertexAttrib1f>, "glVertexAttrib1f"},
        {"vertexAttrib1fv", vertexAttrib1fv, "glVertexAttrib1fv"},
        {"vertexAttrib2f", plain<glc::vertexAttrib2f>, "glVertexAttrib2f"},
        {"vertexAttrib2fv", vertexAttrib2fv, "glVertexAttrib2fv"},
        {"vertexAttrib3f", plain<glc::vertexAttrib3f>, "glVertexAttrib3f"},
        {"vertexAttrib3fv", vertexAttrib3fv, "glVertexAttrib3fv"},
        {"vertexAttrib4f", plain<glc::vertexAttrib4f>, "glVertexAttrib4f"},
        {"vertexAttrib4fv", vertexAttrib4fv, "glVertexAttrib4fv"},
        {"vertexAttribPointer", vertexAttribPointer, "glVertexAttribPointer"},
        {"viewport", plain<glc::viewport>, "glViewport"},
        {"glEnableVertexAttribs", enableVertexAttribs, "glEnableVertexAttribs"},
    };
    // The 0 says the module has no variables, so tolua adds no get and set handling to the table.
    tolua_module(L, "gl", 0);
    // Puts the module's table on the stack, where the loop's rawset finds it; tolua_endmodule
    // takes it off again.
    tolua_beginmodule(L, "gl");
    for (const Entry& entry : entries) {
        lua_pushstring(L, entry.name);
        // For bindBuffer this gives "#ferror in function 'glBindBuffer'.". The leading "#f" tells
        // tolua_error to add which argument was wrong, and getUniform cuts those two characters
        // off. Lua copies the text, so the temporary string may end with the statement.
        lua_pushstring(L, (std::string("#ferror in function '") + entry.glName + "'.").c_str());
        // Takes the message off the stack and into the closure as its one upvalue, leaving name
        // and closure on top of the module table. The table is then at -3 for the rawset.
        lua_pushcclosure(L, entry.function, 1);
        lua_rawset(L, -3);
    }
    tolua_endmodule(L);
}

} // namespace e2d::luagl
