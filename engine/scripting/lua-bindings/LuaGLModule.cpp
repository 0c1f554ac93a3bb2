// The "gl" module: OpenGL ES 2.0 for scripts one entry point at a time, plus
// one-name creation and deletion of GL objects, string and table results and
// the engine's vertex-attribute switch. Each function is registered with its
// check-failure message (the upvalue every function reads). The functions
// that take or return blocks of data are in LuaGLModuleData.cpp.

#include "scripting/lua-bindings/LuaGLSupport.h"

#include "renderer/GLStateCache.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace e2d::luagl {

namespace {

// Script numbers as the GL parameter types.
template <typename T> T glArgument(lua_State* L, int index);
// GLenum and GLbitfield are the same C type as GLuint in the ES headers, so this one
// specialization also serves enum, mask and object name parameters.
template <> GLuint glArgument<GLuint>(lua_State* L, int index)
{
    return unsignedAt(L, index);
}
// GLsizei shares its C type with GLint, so widths, heights and counts come through here too.
template <> GLint glArgument<GLint>(lua_State* L, int index)
{
    return signedAt(L, index);
}
template <> GLfloat glArgument<GLfloat>(lua_State* L, int index)
{
    return floatAt(L, index);
}
// Flags of the plain entry points are script numbers, not Lua booleans: isNumberArgument turns
// down true and false. Masking means 1 gives GL_TRUE, 256 gives 0 and so GL_FALSE, and -1 gives
// 255.
template <> GLboolean glArgument<GLboolean>(lua_State* L, int index)
{
    // The integer's low byte.
    return static_cast<GLboolean>(signedAt(L, index) & 0xFF);
}

// Every parameter of a plain entry point comes from a script number.
template <typename T> bool isNumberArgument(lua_State* L, int index, tolua_Error* error)
{
    // The third argument 0 says that the value is not optional, so a missing argument fails like
    // one of the wrong type. Strings that Lua can convert to numbers pass.
    return tolua_isnumber(L, index, 0, error) != 0;
}

// An entry point whose parameters are all numbers: tests them, converts
// them by type and calls it.
template <auto Entry> struct Plain;
// Matching the entry point's type here yields its parameter list P, from which the tests, the
// conversions and the call are all generated. Only functions returning void match; an entry point
// with a result needs a function of its own below.
template <typename... P, void (*Entry)(P...)> struct Plain<Entry> {
    static int call(lua_State* L)
    {
        tolua_Error error{};
        int index = 0;
        // The fold runs left to right and stops at the first failure, so error describes the first
        // bad argument. For glScissor it tests stack positions 1, 2, 3 and 4. With no parameters,
        // as for glFinish, the empty fold is true.
        const bool numbers = (isNumberArgument<P>(L, ++index, &error) && ...);
        // Extra arguments are refused as well: for four parameters, position 5 must be empty.
        if (!numbers || !tolua_isnoobj(L, static_cast<int>(sizeof...(P)) + 1, &error)) {
            tolua_error(L, messageOf(L), &error);
            return 0;
        }
        // The sequence 0 to N-1 gives invoke one position for each parameter type. It must run
        // only after the tests, because the conversions do not report a wrong type here.
        invoke(L, std::index_sequence_for<P...>{});
        return 0;
    }

    // The unnamed last parameter exists only so that the compiler can deduce I. The lua_State is
    // not touched when the entry point takes no parameters, hence the attribute.
    template <std::size_t... I> static void invoke([[maybe_unused]] lua_State* L, std::index_sequence<I...>)
    {
        Entry(glArgument<P>(L, static_cast<int>(I) + 1)...);
    }
};

// Gives each entry point a free function with the lua_CFunction signature, so the registration
// table can name it directly, as in plain<glClear>.
template <auto Entry> int plain(lua_State* L)
{
    return Plain<Entry>::call(L);
}

// Not a plain entry, because the value is read with unsignedAt although GL takes a GLint. The cast
// keeps the 32 bits: an unsigned 4294967295 is passed on as -1.
int clearStencil(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    glClearStencil(static_cast<GLint>(unsignedAt(L, 1)));
    return 0;
}

// The first vertex and the count are likewise read as unsigned and then cast to GL's signed types,
// where plain would have used signedAt.
int drawArrays(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number});
    glDrawArrays(unsignedAt(L, 1), static_cast<GLint>(unsignedAt(L, 2)), static_cast<GLsizei>(unsignedAt(L, 3)));
    return 0;
}

// The string parameter rules out plain. GL applies the binding at the next link of the program, so
// a script has to call this before _linkProgram for it to take effect.
int bindAttribLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::String});
    glBindAttribLocation(unsignedAt(L, 1), unsignedAt(L, 2), tolua_tostring(L, 3, ""));
    return 0;
}

int vertexAttribPointer(lua_State* L)
{
    // The fourth argument, whether to normalize, is a real Lua boolean here, unlike the flags of
    // the plain entry points, which are numbers.
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number, Arg::Number, Arg::Boolean, Arg::Number, Arg::Number});
    // The script passes a byte offset into the buffer bound to GL_ARRAY_BUFFER, which GL expects
    // in the form of a pointer. A buffer must therefore be bound first, since GL would otherwise
    // take the number as a memory address. With stride 20 and offset 12, the attribute is read at
    // bytes 12, 32, 52 and so on. Widening to intptr_t first makes the integer as wide as the
    // pointer.
    const auto offset = static_cast<std::intptr_t>(signedAt(L, 6));
    glVertexAttribPointer(unsignedAt(L, 1), signedAt(L, 2), unsignedAt(L, 3), lua_toboolean(L, 4) ? GL_TRUE : GL_FALSE,
                          signedAt(L, 5), reinterpret_cast<const void*>(offset));
    return 0;
}

// Goes through the engine's GL namespace instead of calling OpenGL directly, as
// enableVertexAttribArray and disableVertexAttribArray do. The signed value is reinterpreted as 32
// unsigned bits, so -1 becomes 0xFFFFFFFF.
int enableVertexAttribs(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    GL::enableVertexAttribs(static_cast<std::uint32_t>(signedAt(L, 1)));
    return 0;
}

// One new object name.
template <void (*Generate)(GLsizei, GLuint*)> int createName(lua_State* L, std::initializer_list<Arg> kinds)
{
    // The script receives the name as an ordinary number, so Lua's garbage collector does not free
    // the GL object; the script has to pass the name to the matching delete function. If GL
    // generates nothing, the result stays 0, which is not a name GL hands out.
    checkArguments(L, messageOf(L), kinds);
    GLuint name = 0;
    Generate(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

int createBuffer(lua_State* L)
{
    return createName<glGenBuffers>(L, {});
}

// Unlike createBuffer and createTexture, this expects one number. Its value does not affect the
// result: one name is generated per call.
int createFramebuffer(lua_State* L)
{
    return createName<glGenFramebuffers>(L, {Arg::Number});
}

// Expects one number on the same terms as createFramebuffer.
int createRenderbuffer(lua_State* L)
{
    return createName<glGenRenderbuffers>(L, {Arg::Number});
}

int createTexture(lua_State* L)
{
    return createName<glGenTextures>(L, {});
}

// GL creates programs one at a time and returns the name, so createName does not fit. The script
// gets 0 when creation fails.
int createProgram(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    lua_pushnumber(L, glCreateProgram());
    return 1;
}

// The argument is the shader type. For a type GL does not accept the result is 0 and the reason is
// left for getError.
int createShader(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushnumber(L, glCreateShader(unsignedAt(L, 1)));
    return 1;
}

// Deletes the one object named.
template <void (*Delete)(GLsizei, const GLuint*)> int deleteName(lua_State* L)
{
    // GL's delete functions take an array, so the address of one local name is passed with a count
    // of 1. GL ignores 0 and names that are not in use. Programs and shaders have delete functions
    // that take the name itself, which is why those are registered through plain.
    checkArguments(L, messageOf(L), {Arg::Number});
    const GLuint name = unsignedAt(L, 1);
    Delete(1, &name);
    return 0;
}

// Names of buffers, textures, framebuffers and renderbuffers become objects only when first bound,
// so isBuffer still gives false straight after _createBuffer.
template <GLboolean (*Is)(GLuint)> int isName(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushboolean(L, Is(unsignedAt(L, 1)) != GL_FALSE);
    return 1;
}

int isEnabled(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushboolean(L, glIsEnabled(unsignedAt(L, 1)) != GL_FALSE);
    return 1;
}

// Reading the error also clears it in GL, so a second call in a row normally returns 0. A script
// that needs the value twice has to keep it.
int getError(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    lua_pushnumber(L, glGetError());
    return 1;
}

// The number has to be compared with GL_FRAMEBUFFER_COMPLETE; 0 means that the query itself
// failed.
int checkFramebufferStatus(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    lua_pushnumber(L, glCheckFramebufferStatus(unsignedAt(L, 1)));
    return 1;
}

// Splits the extension string at spaces and commas; the character right
// after a separator always starts the next name.
int getSupportedExtensions(lua_State* L)
{
    checkArguments(L, messageOf(L), {});
    // glGetString returns null when it fails, for instance without a current context; that case is
    // treated as an empty list.
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    std::string copy = text ? text : "";
    const std::size_t n = copy.size();
    std::vector<std::string> names;
    // Without this early return the loop would run once with i equal to n and add one empty name.
    if (n == 0) {
        lua_newtable(L);
        return 1;
    }
    std::size_t start = 0;
    // The bound includes n so that the last name, which has no separator after it, is closed too.
    // For "A B", i = 1 stores "A" and sets start to 2; i then moves to 3, which equals n, and
    // stores "B". For "A " the loop ends after "A", so a trailing separator adds no empty name.
    for (std::size_t i = 0; i <= n; ++i) {
        if (i == n || copy[i] == ' ' || copy[i] == ',') {
            names.push_back(copy.substr(start, i - start));
            start = i + 1;
            // Together with the loop's own increment this steps over the character after the
            // separator, so two separators in a row leave the second one at the front of the next
            // name: "A  B" gives "A" and " B".
            ++i;
        }
    }
    lua_createtable(L, static_cast<int>(names.size()), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        // The name is on top and the table below it, hence -2. lua_rawseti pops the name, so the
        // table is on top again for the next round and for the return. Lua arrays start at 1.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// Returns -1 when the linked program has no active attribute of that name, so scripts must test
// for -1 and not for nil.
int getAttribLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::String});
    lua_pushnumber(L, glGetAttribLocation(unsignedAt(L, 1), tolua_tostring(L, 2, "")));
    return 1;
}

// Returns -1 for a name that is not an active uniform. GL silently ignores uniform calls on
// location -1, so a misspelt name raises no error.
int getUniformLocation(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::String});
    lua_pushnumber(L, glGetUniformLocation(unsignedAt(L, 1), tolua_tostring(L, 2, "")));
    return 1;
}

// Status values such as GL_LINK_STATUS arrive as the numbers 0 and 1. Since 0 counts as true in
// Lua, a script has to compare the result instead of testing it directly. If GL rejects the query,
// it writes nothing and 0 is returned.
template <void (*Get)(GLuint, GLenum, GLint*)> int getParameter(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    GLint value = 0;
    Get(unsignedAt(L, 1), unsignedAt(L, 2), &value);
    lua_pushnumber(L, value);
    return 1;
}

// The float query is used for every parameter. Enum values such as GL_LINEAR, 9729, are small
// enough for a float to hold exactly.
int getTexParameter(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    GLfloat value = 0;
    glGetTexParameterfv(unsignedAt(L, 1), unsignedAt(L, 2), &value);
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
    // The length GL reports includes the terminating zero, and it stays 0 if the query fails.
    GetSize(object, sizeName, &size);
    // One zeroed element more than reported keeps the text terminated and data() usable even for
    // size 0. A log reading "ok" reports 3 and gets a buffer of 4.
    std::vector<GLchar> text(static_cast<std::size_t>(size > 0 ? size : 0) + 1, 0);
    if (size > 0) {
        GetText(object, size, nullptr, text.data());
    }
    // Lua makes its own copy, so the buffer may go away on return.
    lua_pushstring(L, text.data());
    return 1;
}

int getProgramInfoLog(lua_State* L)
{
    return getText<glGetProgramiv, glGetProgramInfoLog>(L, GL_INFO_LOG_LENGTH);
}

int getShaderInfoLog(lua_State* L)
{
    return getText<glGetShaderiv, glGetShaderInfoLog>(L, GL_INFO_LOG_LENGTH);
}

int getShaderSource(lua_State* L)
{
    return getText<glGetShaderiv, glGetShaderSource>(L, GL_SHADER_SOURCE_LENGTH);
}

// Shared by the attribute and uniform queries, which differ only in the GL function and in the
// program parameter holding the longest name's length. That length covers every index, so one
// buffer size fits whichever is asked for.
template <void (*GetActive)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>
int getActive(lua_State* L, GLenum lengthName)
{
    checkArguments(L, messageOf(L), {Arg::Number, Arg::Number});
    const GLuint program = unsignedAt(L, 1);
    GLint length = 0;
    glGetProgramiv(program, lengthName, &length);
    std::vector<GLchar> name(static_cast<std::size_t>(length > 0 ? length : 0) + 1, 0);
    // The -1 values remain when GL writes nothing, for example for an index out of range. The
    // script then gets -1, -1 and an empty string.
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    GetActive(program, unsignedAt(L, 2), length > 0 ? length : 0, nullptr, &size, &type, name.data());
    lua_pushnumber(L, size);
    // GLenum is unsigned, so the marker would reach the script as 4294967295 if it were not turned
    // back into -1.
    lua_pushnumber(L, type == static_cast<GLenum>(-1) ? -1.0 : static_cast<double>(type));
    lua_pushstring(L, name.data());
    // Lua receives the values in the order pushed: size, type, name.
    return 3;
}

int getActiveAttrib(lua_State* L)
{
    return getActive<glGetActiveAttrib>(L, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
}

int getActiveUniform(lua_State* L)
{
    return getActive<glGetActiveUniform>(L, GL_ACTIVE_UNIFORM_MAX_LENGTH);
}

int getAttachedShaders(lua_State* L)
{
    checkArguments(L, messageOf(L), {Arg::Number});
    const GLuint program = unsignedAt(L, 1);
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    // count only sizes the buffer; the table is built from written, the number of names GL really
    // stored. Both stay 0 on failure, which gives an empty table and not nil.
    std::vector<GLuint> shaders(static_cast<std::size_t>(count > 0 ? count : 0));
    GLsizei written = 0;
    if (count > 0) {
        glGetAttachedShaders(program, count, &written, shaders.data());
    }
    lua_createtable(L, written, 0);
    for (GLsizei i = 0; i < written; ++i) {
        lua_pushnumber(L, shaders[static_cast<std::size_t>(i)]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

// name is the key scripts use, while glName only goes into the error message. The two can differ
// freely, as with _createBuffer and glGenBuffers.
struct Entry {
    const char* name;
    lua_CFunction function;
    const char* glName;
};

} // namespace

// The table that is to hold "gl" must be on top of the stack when this is called, because
// tolua_module looks the name up there.
void registerGLModule(lua_State* L)
{
    // In registration order.
    const Entry entries[] = {
        {"getSupportedExtensions", getSupportedExtensions, "glGetSupportedExtensions"},
        {"activeTexture", plain<glActiveTexture>, "glActiveTexture"},
        {"_attachShader", plain<glAttachShader>, "glAttachShader"},
        {"_bindAttribLocation", bindAttribLocation, "glBindAttribLocation"},
        {"_bindBuffer", plain<glBindBuffer>, "glBindBuffer"},
        {"_bindFramebuffer", plain<glBindFramebuffer>, "glBindFramebuffer"},
        {"_bindRenderbuffer", plain<glBindRenderbuffer>, "glBindRenderbuffer"},
        {"_bindTexture", plain<glBindTexture>, "glBindTexture"},
        {"blendColor", plain<glBlendColor>, "glBlendColor"},
        {"blendEquation", plain<glBlendEquation>, "glBlendEquation"},
        {"blendEquationSeparate", plain<glBlendEquationSeparate>, "glBlendEquationSeparate"},
        {"blendFunc", plain<glBlendFunc>, "glBlendFunc"},
        {"blendFuncSeparate", plain<glBlendFuncSeparate>, "glBlendFuncSeparate"},
        {"bufferData", bufferData, "glBufferData"},
        {"bufferSubData", bufferSubData, "glBufferSubData"},
        {"checkFramebufferStatus", checkFramebufferStatus, "glCheckFramebufferStatus"},
        {"clear", plain<glClear>, "glClear"},
        {"clearColor", plain<glClearColor>, "glClearColor"},
        {"clearDepthf", plain<glClearDepthf>, "glClearDepthf"},
        {"clearStencil", clearStencil, "glClearStencil"},
        {"colorMask", plain<glColorMask>, "glColorMask"},
        {"_compileShader", plain<glCompileShader>, "glCompileShader"},
        {"compressedTexImage2D", compressedTexImage2D, "glCompressedTexImage2D"},
        {"compressedTexSubImage2D", compressedTexSubImage2D, "glCompressedTexSubImage2D"},
        {"copyTexImage2D", plain<glCopyTexImage2D>, "glCopyTexImage2D"},
        {"copyTexSubImage2D", plain<glCopyTexSubImage2D>, "glCopyTexSubImage2D"},
        {"_createProgram", createProgram, "glCreateProgram"},
        {"_createShader", createShader, "glCreateShader"},
        {"cullFace", plain<glCullFace>, "glCullFace"},
        {"_deleteBuffer", deleteName<glDeleteBuffers>, "glDeleteBuffers"},
        {"_deleteFramebuffer", deleteName<glDeleteFramebuffers>, "glDeleteFramebuffers"},
        {"_deleteProgram", plain<glDeleteProgram>, "glDeleteProgram"},
        {"_deleteRenderbuffer", deleteName<glDeleteRenderbuffers>, "glDeleteRenderbuffers"},
        {"_deleteShader", plain<glDeleteShader>, "glDeleteShader"},
        {"_deleteTexture", deleteName<glDeleteTextures>, "glDeleteTextures"},
        {"depthFunc", plain<glDepthFunc>, "glDepthFunc"},
        {"depthMask", plain<glDepthMask>, "glDepthMask"},
        {"depthRangef", plain<glDepthRangef>, "glDepthRangef"},
        {"detachShader", plain<glDetachShader>, "glDetachShader"},
        {"disable", plain<glDisable>, "glDisable"},
        {"disableVertexAttribArray", plain<glDisableVertexAttribArray>, "glDisableVertexAttribArray"},
        {"drawArrays", drawArrays, "glDrawArrays"},
        {"drawElements", drawElements, "glDrawElements"},
        {"enable", plain<glEnable>, "glEnable"},
        {"enableVertexAttribArray", plain<glEnableVertexAttribArray>, "glEnableVertexAttribArray"},
        {"finish", plain<glFinish>, "glFinish"},
        {"flush", plain<glFlush>, "glFlush"},
        {"framebufferRenderbuffer", plain<glFramebufferRenderbuffer>, "glFramebufferRenderbuffer"},
        {"framebufferTexture2D", plain<glFramebufferTexture2D>, "glFramebufferTexture2D"},
        {"frontFace", plain<glFrontFace>, "glFrontFace"},
        {"_createBuffer", createBuffer, "glGenBuffers"},
        {"_createFramebuffer", createFramebuffer, "glGenFramebuffers"},
        {"_createRenderbuffer", createRenderbuffer, "glGenRenderbuffers"},
        {"_createTexture", createTexture, "glGenTextures"},
        {"generateMipmap", plain<glGenerateMipmap>, "glGenerateMipmap"},
        {"_getActiveAttrib", getActiveAttrib, "glGetActiveAttrib"},
        {"_getActiveUniform", getActiveUniform, "glGetActiveUniform"},
        {"_getAttachedShaders", getAttachedShaders, "glGetAttachedShaders"},
        {"_getAttribLocation", getAttribLocation, "glGetAttribLocation"},
        {"getError", getError, "glGetError"},
        {"_getProgramInfoLog", getProgramInfoLog, "glGetProgramInfoLog"},
        {"_getProgramParameter", getParameter<glGetProgramiv>, "glGetProgramiv"},
        {"_getShaderInfoLog", getShaderInfoLog, "glGetShaderInfoLog"},
        {"_getShaderSource", getShaderSource, "glGetShaderSource"},
        {"_getShaderParameter", getParameter<glGetShaderiv>, "glGetShaderiv"},
        {"getTexParameter", getTexParameter, "glGetTexParameterfv"},
        {"_getUniformLocation", getUniformLocation, "glGetUniformLocation"},
        {"_getUniform", getUniform, "glGetUniformfv"},
        {"hint", plain<glHint>, "glHint"},
        {"isBuffer", isName<glIsBuffer>, "glIsBuffer"},
        {"isEnabled", isEnabled, "glIsEnabled"},
        {"isFramebuffer", isName<glIsFramebuffer>, "glIsFramebuffer"},
        {"isProgram", isName<glIsProgram>, "glIsProgram"},
        {"isRenderbuffer", isName<glIsRenderbuffer>, "glIsRenderbuffer"},
        {"isShader", isName<glIsShader>, "glIsShader"},
        {"isTexture", isName<glIsTexture>, "glIsTexture"},
        {"lineWidth", plain<glLineWidth>, "glLineWidth"},
        {"_linkProgram", plain<glLinkProgram>, "glLinkProgram"},
        {"pixelStorei", plain<glPixelStorei>, "glPixelStorei"},
        {"polygonOffset", plain<glPolygonOffset>, "glPolygonOffset"},
        {"readPixels", readPixels, "glReadPixels"},
        {"releaseShaderCompiler", plain<glReleaseShaderCompiler>, "glReleaseShaderCompiler"},
        {"renderbufferStorage", plain<glRenderbufferStorage>, "glRenderbufferStorage"},
        {"sampleCoverage", plain<glSampleCoverage>, "glSampleCoverage"},
        {"scissor", plain<glScissor>, "glScissor"},
        {"_shaderSource", shaderSource, "glShaderSource"},
        {"stencilFunc", plain<glStencilFunc>, "glStencilFunc"},
        {"stencilFuncSeparate", plain<glStencilFuncSeparate>, "glStencilFuncSeparate"},
        {"stencilMask", plain<glStencilMask>, "glStencilMask"},
        {"stencilMaskSeparate", plain<glStencilMaskSeparate>, "glStencilMaskSeparate"},
        {"stencilOp", plain<glStencilOp>, "glStencilOp"},
        {"stencilOpSeparate", plain<glStencilOpSeparate>, "glStencilOpSeparate"},
        {"_texImage2D", texImage2D, "glTexImage2D"},
        {"texParameterf", plain<glTexParameterf>, "glTexParameterf"},
        {"texParameteri", plain<glTexParameteri>, "glTexParameteri"},
        {"_texSubImage2D", texSubImage2D, "glTexSubImage2D"},
        {"uniform1f", plain<glUniform1f>, "glUniform1f"},
        {"uniform1fv", uniform1fv, "glUniform1fv"},
        {"uniform1i", plain<glUniform1i>, "glUniform1i"},
        {"uniform1iv", uniform1iv, "glUniform1iv"},
        {"uniform2f", plain<glUniform2f>, "glUniform2f"},
        {"uniform2fv", uniform2fv, "glUniform2fv"},
        {"uniform2i", plain<glUniform2i>, "glUniform2i"},
        {"uniform2iv", uniform2iv, "glUniform2iv"},
        {"uniform3f", plain<glUniform3f>, "glUniform3f"},
        {"uniform3fv", uniform3fv, "glUniform3fv"},
        {"uniform3i", plain<glUniform3i>, "glUniform3i"},
        {"uniform3iv", uniform3iv, "glUniform3iv"},
        {"uniform4f", plain<glUniform4f>, "glUniform4f"},
        {"uniform4fv", uniform4fv, "glUniform4fv"},
        {"uniform4i", plain<glUniform4i>, "glUniform4i"},
        {"uniform4iv", uniform4iv, "glUniform4iv"},
        {"uniformMatrix2fv", uniformMatrix2fv, "glUniformMatrix2fv"},
        {"uniformMatrix3fv", uniformMatrix3fv, "glUniformMatrix3fv"},
        {"uniformMatrix4fv", uniformMatrix4fv, "glUniformMatrix4fv"},
        {"_useProgram", plain<glUseProgram>, "glUseProgram"},
        {"_validateProgram", plain<glValidateProgram>, "glValidateProgram"},
        {"vertexAttrib1f", plain<glVertexAttrib1f>, "glVertexAttrib1f"},
        {"vertexAttrib1fv", vertexAttrib1fv, "glVertexAttrib1fv"},
        {"vertexAttrib2f", plain<glVertexAttrib2f>, "glVertexAttrib2f"},
        {"vertexAttrib2fv", vertexAttrib2fv, "glVertexAttrib2fv"},
        {"vertexAttrib3f", plain<glVertexAttrib3f>, "glVertexAttrib3f"},
        {"vertexAttrib3fv", vertexAttrib3fv, "glVertexAttrib3fv"},
        {"vertexAttrib4f", plain<glVertexAttrib4f>, "glVertexAttrib4f"},
        {"vertexAttrib4fv", vertexAttrib4fv, "glVertexAttrib4fv"},
        {"vertexAttribPointer", vertexAttribPointer, "glVertexAttribPointer"},
        {"viewport", plain<glViewport>, "glViewport"},
        {"glEnableVertexAttribs", enableVertexAttribs, "glEnableVertexAttribs"},
    };
    // An existing "gl" table is kept and extended; a new one is made only when there is none.
    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    for (const Entry& entry : entries) {
        lua_pushstring(L, entry.name);
        // The leading "#f" tells tolua_error to add the position and types of the bad argument. It
        // is cut off before the script sees the text, which starts "error in function 'glClear'."
        lua_pushstring(L, (std::string("#ferror in function '") + entry.glName + "'.").c_str());
        // The closure takes the message off the stack as its one upvalue, so function and text
        // stay together. A function added without it would have no message to report.
        lua_pushcclosure(L, entry.function, 1);
        // The stack holds table, name and closure, so the table is at -3. Both upper values are
        // popped, and a repeated name would replace the earlier entry.
        lua_rawset(L, -3);
    }
    tolua_endmodule(L);
}

} // namespace e2d::luagl
