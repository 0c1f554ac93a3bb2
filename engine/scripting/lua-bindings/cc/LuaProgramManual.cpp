// Shader programs for scripts: creation from shader files, uniform values
// (arrays of vectors and matrices as flat number tables), uniform and
// attribute look-ups by name; the four texture parameters in one call.

#include "scripting/lua-bindings/cc/LuaManualFunctions.h"

#include "renderer/GLProgram.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/conversions/LuaBasicConversions.h"
#include "scripting/lua-bindings/conversions/LuaRendererConversions.h"
#include "scripting/lua-bindings/support/LuaManualSupport.h"

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <type_traits>

namespace e2d::manual {

namespace {

// Values an array setter may send in one call; far beyond what a program
// can hold, and keeps a script's count from reaching the allocator.
constexpr std::uint64_t kMaxUniformValues = 1u << 20;

// Takes the script name of the calling function and not a fixed one, so that a bad self is
// reported under the function the script really called.
GLProgram* programSelf(lua_State* L, const char* name)
{
    return self<GLProgram>(L, "cc.GLProgram", name);
}

// A setter of uniform arrays: the script function of the same name takes
// (location, flat number table, count) and reads count * perItem numbers.
template <typename T> struct UniformArraySetter {
    // Used for registration and also to build both names that uniformArray puts in its messages,
    // so it has to match the name scripts call.
    const char* method;
    // Numbers that make up one element: 9 for a 3x3 matrix, 3 for a three-part vector. It has to
    // agree with what the setter beside it reads, because the buffer is sized from it.
    unsigned int perItem;
    // Receives the count in elements, not in numbers: two 4x4 matrices arrive as 2 although the
    // buffer holds 32 floats.
    void (GLProgram::*set)(GLint, const T*, unsigned int);
};

// Registration stores the address of each row, so the table has to live as long as the functions
// do; at namespace scope it does.
constexpr UniformArraySetter<GLfloat> kMatrixSetters[] = {
    {"setUniformLocationWithMatrix2fv", 4, &GLProgram::setUniformLocationWithMatrix2fv},
    {"setUniformLocationWithMatrix3fv", 9, &GLProgram::setUniformLocationWithMatrix3fv},
    {"setUniformLocationWithMatrix4fv", 16, &GLProgram::setUniformLocationWithMatrix4fv},
};
// Kept apart from the matrix rows because the element type differs, and that type decides how
// uniformArray converts each number.
constexpr UniformArraySetter<GLint> kIntVectorSetters[] = {
    {"setUniformLocationWith2iv", 2, &GLProgram::setUniformLocationWith2iv},
    {"setUniformLocationWith3iv", 3, &GLProgram::setUniformLocationWith3iv},
    {"setUniformLocationWith4iv", 4, &GLProgram::setUniformLocationWith4iv},
};

// One body serves the six array functions; the row bound at registration tells it which one was
// called. T has to be the type used when the row was registered, since the row is read back as
// UniformArraySetter<T>.
template <typename T> int uniformArray(lua_State* L)
{
    const auto& setter = rowOf<UniformArraySetter<T>>(L);
    const std::string scriptName = std::string("cc.GLProgram:") + setter.method;
    const std::string functionName = std::string("lua_e2d_GLProgram_") + setter.method;
    const char* name = scriptName.c_str();
    const char* function = functionName.c_str();
    const char* blockName = std::is_integral_v<T> ? "intArray" : "matrixArry";
    const int argc = argumentCount(L);
    if (argc != 3) {
        return countError(L, kCountF2, name, argc, 3);
    }
    GLProgram* program = programSelf(L, name);
    std::int32_t location = 0;
    std::uint32_t count = 0;
    // Index 1 is the program, 2 the location, 3 the table and 4 the count. A count of -1 wraps to
    // 4294967295 and is then stopped by the limit below.
    if (!readLuaInt32(L, 2, &location, name) || !readLuaUint32(L, 4, &count, name)) {
        return luaL_error(L, "Parse params error in the %s", function);
    }
    // Widened before multiplying: in 32 bits a count of 268435456 times 16 would wrap to 0 and
    // pass the limit while the setter was still told the full count.
    const std::uint64_t total = static_cast<std::uint64_t>(count) * setter.perItem;
    // A total above the limit of 1048576 (65536 matrices of 16 numbers) takes the same path as a
    // failed allocation. A count of 0 gives an empty but non-null array, so the setter is still
    // called.
    std::unique_ptr<T[]> values(total <= kMaxUniformValues ? new (std::nothrow) T[total] : nullptr);
    if (!values) {
        return luaL_error(L, "Allocate %s in the %s failed!", blockName, function);
    }
    // Script tables start at 1, hence j + 1; the limit keeps that index well inside int. Entries
    // past the end of a short table are sent as 0, so the buffer is filled completely.
    for (std::uint64_t j = 0; j < total; ++j) {
        const double v = tolua_tofieldnumber(L, 3, static_cast<int>(j + 1), 0);
        // Casting a double that does not fit an integer type is undefined in C++, so integers take
        // toInt32 while floats can be cast directly.
        if constexpr (std::is_integral_v<T>) {
            values[j] = toInt32(v);
        } else {
            values[j] = static_cast<T>(v);
        }
    }
    (program->*setter.set)(location, values.get(), count);
    return returnSelf(L);
}

template <typename T, std::size_t N>
void addUniformArraySetters(lua_State* L, const UniformArraySetter<T> (&setters)[N])
{
    // Iterating by reference matters: &setter must be the address of the table row, not of a loop
    // copy that is gone after the step.
    for (const UniformArraySetter<T>& setter : setters) {
        addFunctionWithRow(L, "cc.GLProgram", setter.method, uniformArray<T>, &setter);
    }
}

// Shared by the two look-ups. An unknown name gives the script nil, whereas an argument that is no
// string gives no result at all. A nil argument is read as an empty name. countName is separate
// because the wrong-count message of getUniform uses a different text.
int programLookup(lua_State* L, const char* name, const char* countName, bool uniform)
{
    const int argc = argumentCount(L);
    if (argc != 1) {
        return countError(L, kCountF2, countName, argc, 1);
    }
    GLProgram* program = programSelf(L, name);
    std::string key;
    if (!readLuaStdString(L, 2, &key, name)) {
        return 0;
    }
    if (uniform) {
        if (Uniform* found = program->getUniform(key)) {
            pushLuaUniform(L, *found);
        } else {
            lua_pushnil(L);
        }
    } else if (VertexAttrib* found = program->getVertexAttrib(key)) {
        pushLuaVertexAttrib(L, *found);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

} // namespace

int lua_e2d_GLProgram_create(lua_State* L)
{
    const char* name = "cc.GLProgram:create";
    const int argc = argumentCount(L);
    if (argc != 2) {
        return countError(L, kCountF8, name, argc, 2);
    }
    std::string vertexFile;
    std::string fragmentFile;
    if (!readLuaStdString(L, 2, &vertexFile, name) || !readLuaStdString(L, 3, &fragmentFile, name)) {
        return 0;
    }
    auto* program = new (std::nothrow) GLProgram();
    if (!program) {
        return 0;
    }
    // Handing over the reference from new at once means that no later step has to release it.
    program->autorelease();
    program->initWithFilenames(vertexFile, fragmentFile);
    pushObject(L, program, "cc.GLProgram");
    return 1;
}

int lua_e2d_GLProgram_getProgram(lua_State* L)
{
    const char* name = "cc.GLProgram:getProgram";
    const int argc = argumentCount(L);
    if (argc != 0) {
        return countError(L, kCountF1, name, argc, 0);
    }
    lua_pushnumber(L, programSelf(L, name)->getProgram());
    return 1;
}

// Takes the location and one to four floats, so the argument count alone selects the setter: a
// count of 4 means a location and three floats. Unlike the array setters it gives the script no
// result.
int lua_e2d_GLProgram_setUniformLocationF32(lua_State* L)
{
    const char* name = "cc.GLProgram:setUniformLocationF32";
    const int argc = argumentCount(L);
    if (argc < 2 || argc > 5) {
        return countError(L, kCountF7, name, argc, 2);
    }
    GLProgram* program = programSelf(L, name);
    // Read without a type check: a location that is not a number becomes 0 instead of raising an
    // error as in uniformArray.
    const GLint location = toInt32(tolua_tonumber(L, 2, 0));
    const auto f = [L](int index) { return static_cast<GLfloat>(tolua_tonumber(L, index, 0)); };
    switch (argc) {
    case 2:
        program->setUniformLocationWith1f(location, f(3));
        break;
    case 3:
        program->setUniformLocationWith2f(location, f(3), f(4));
        break;
    case 4:
        program->setUniformLocationWith3f(location, f(3), f(4), f(5));
        break;
    // Only a count of 5 gets here, because the range check above turned away everything else.
    default:
        program->setUniformLocationWith4f(location, f(3), f(4), f(5), f(6));
        break;
    }
    return 0;
}

int lua_e2d_GLProgram_getUniform(lua_State* L)
{
    return programLookup(L, "cc.GLProgram:getUniform", "cc.GLProgram:getUniform:getUniform", true);
}

int lua_e2d_GLProgram_getVertexAttrib(lua_State* L)
{
    return programLookup(L, "cc.GLProgram:getVertexAttrib", "cc.GLProgram:getVertexAttrib", false);
}

// Two calls are needed because each table has its own element type, and with it its own instance
// of uniformArray.
void addGLProgramArraySetters(lua_State* L)
{
    addUniformArraySetters(L, kMatrixSetters);
    addUniformArraySetters(L, kIntVectorSetters);
}

int lua_e2d_Texture2D_setTexParameters(lua_State* L)
{
    const int argc = argumentCount(L);
    if (argc != 4) {
        return luaL_error(
            L, "'setTexParameters' function of Texture2D wrong number of arguments: %d, was expecting %d\n", argc, 4);
    }
    auto* texture = self<Texture2D>(L, "cc.Texture2D", "cc.Texture2D:setTexParameters");
    Texture2D::TexParams params{};
    // The script passes the filters first and then the wrap modes, as plain GL constants; 9729,
    // which is GL_LINEAR, as the first number sets the minifying filter.
    params.minFilter = toUint32(tolua_tonumber(L, 2, 0));
    params.magFilter = toUint32(tolua_tonumber(L, 3, 0));
    params.wrapS = toUint32(tolua_tonumber(L, 4, 0));
    params.wrapT = toUint32(tolua_tonumber(L, 5, 0));
    texture->setTexParameters(params);
    return 0;
}

} // namespace e2d::manual
