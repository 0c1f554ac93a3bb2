/*
 * Builds a GL program from vertex and fragment shader text and feeds its uniforms. The create
 * functions run the whole path: compile, link, look up the built-in locations, autorelease; code
 * that calls an init method itself has to follow it with link() and updateUniforms(), or with just
 * updateUniforms() after initWithLinkedProgram(). Linking fills the name-keyed attribute and
 * uniform records, while updateUniforms() turns built-in locations into flag bits that tell
 * setUniformsForBuiltins() which values to compute. The setters write to whichever program is
 * current, so use() comes first, and they share one cache of last uploaded bytes per location,
 * which stays true as long as uploads go through them.
 */
#include "renderer/GLProgram.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "platform/RegularFile.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderEnvironment.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace e2d {

// A shader has to spell its inputs exactly like this to get the fixed slots that
// bindStandardAttributes() assigns; an attribute under another name gets its slot from the linker,
// or from bindAttribLocation() called before link().
const char* const GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* const GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* const GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* const GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
// This name starts with "CC_" but has no built-in slot, so collectActiveUniforms() leaves it out
// and getUniform() returns null for it; its location comes from getUniformLocation().
const char* const GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "CC_alpha_value";

// A built-in the shader does not use is dropped by the linker and costs nothing later, because its
// location reads back as -1. The array length 4 is repeated in the loops and the packed[64]
// buffers of setUniformsForBuiltins() (4 matrices of 16 floats), so these change together.
// CC_AmbientColor has a slot but is not declared here, so a shader that wants it declares it
// itself.
const char* const GLProgram::BUILTIN_UNIFORM_BLOCK = "uniform mat4 CC_PMatrix;\n"
                                                     "uniform mat4 CC_MultiViewPMatrix[4];\n"
                                                     "uniform mat4 CC_MVMatrix;\n"
                                                     "uniform mat4 CC_MVPMatrix;\n"
                                                     "uniform mat4 CC_MultiViewMVPMatrix[4];\n"
                                                     "uniform mat3 CC_NormalMatrix;\n"
                                                     "uniform vec4 CC_Time;\n"
                                                     "uniform vec4 CC_SinTime;\n"
                                                     "uniform vec4 CC_CosTime;\n"
                                                     "uniform vec4 CC_Random01;\n"
                                                     "uniform sampler2D CC_Texture0;\n"
                                                     "uniform sampler2D CC_Texture1;\n"
                                                     "uniform sampler2D CC_Texture2;\n"
                                                     "uniform sampler2D CC_Texture3;\n"
                                                     "//CC INCLUDES END\n\n";

namespace {

// Indexed by the UNIFORM_ enum of the class, so the order must match it entry for entry; a swapped
// pair would send one built-in's value to another's location.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    "CC_AmbientColor", "CC_PMatrix",  "CC_MultiViewPMatrix", "CC_MVMatrix", "CC_MVPMatrix", "CC_MultiViewMVPMatrix",
    "CC_NormalMatrix", "CC_Time",     "CC_SinTime",          "CC_CosTime",  "CC_Random01",  "CC_Texture0",
    "CC_Texture1",     "CC_Texture2", "CC_Texture3",
};

// One bit per built-in value that has to be computed for a draw. The eight flags fill the uint8_t
// completely, so a ninth needs a wider type here, in _flags and in getBuiltinFlags().
enum : uint8_t {
    kFlagTime = 1u << 0,
    kFlagNormal = 1u << 1,
    kFlagMVP = 1u << 2,
    kFlagMultiViewMVP = 1u << 3,
    kFlagMV = 1u << 4,
    kFlagP = 1u << 5,
    kFlagMultiViewP = 1u << 6,
    kFlagRandom = 1u << 7,
};

// Shader sources are a few KiB; a file far larger is no shader.
constexpr std::uint64_t kMaxShaderFileBytes = 1u << 20;

std::string defaultShaderFileLoader(const std::string& filename)
{
    std::string text;
    // The returned string is the reason for a failure, and empty means success. On failure the
    // reason is logged and the caller receives an empty source instead of an error.
    const std::string why = readRegularFile(filename, kMaxShaderFileBytes, &text);
    if (!why.empty()) {
        log("GLProgram: cannot read shader '%s': %s", filename.c_str(), why.c_str());
        return std::string();
    }
    return text;
}

GLProgram::FileLoader& shaderFileLoader()
{
    // A function-local static is built on first use, so a loader can be installed during static
    // initialisation of another source file without depending on the order of those files.
    static GLProgram::FileLoader loader = &defaultShaderFileLoader;
    return loader;
}

// glGetError hands back one recorded error and clears it, so several calls may be needed until
// none is left. Callers use this after queries that may fail harmlessly, so that a later error
// check does not blame unrelated code.
void dropPendingGLErrors()
{
    while (glc::getError() != GL_NO_ERROR) {
    }
}

// Shared tail of the create functions; init is the compile step to run on the new object. When it
// fails the object is released and null is returned, and its shader log goes with it: to read the
// log, construct the object and call initWithByteArrays() directly.
template <typename Init> GLProgram* createGLProgram(Init init)
{
    auto* program = new (std::nothrow) GLProgram();
    if (!program)
        return nullptr;
    if (!init(program)) {
        program->release();
        return nullptr;
    }
    // The order matters, because uniform locations exist only once the program is linked. The
    // result of link() is not passed on: after a failed link the caller still gets an object,
    // whose getProgram() is 0.
    program->link();
    program->updateUniforms();
    program->autorelease();
    return program;
}

// Reads one active attribute or uniform: its name, size and type.
using ActiveReader = void (*)(GLuint program, GLuint index, GLsizei bufferSize, GLsizei* length, GLint* size,
                              GLenum* type, GLchar* name);

// Walks a linked program's active attributes or uniforms (counted and their
// longest name measured by the two queries, each read by read), handing
// each one's name, size and type to visit.
template <class Visit>
void forEachActive(GLuint program, GLenum countQuery, GLenum maxLengthQuery, ActiveReader read, Visit visit)
{
    GLint count = 0;
    glc::getProgramiv(program, countQuery, &count);
    if (count < 1) {
        GLchar info[1024];
        glc::getProgramInfoLog(program, sizeof(info), nullptr, info);
        return;
    }
    GLint maxLength = 0;
    glc::getProgramiv(program, maxLengthQuery, &maxLength);
    if (maxLength < 1)
        return;
    // The reported maximum already counts the terminator; the extra element keeps the write of
    // '\0' below inside the buffer even if a driver reports a length equal to the maximum.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        read(program, static_cast<GLuint>(i), maxLength, &length, &size, &type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        // The name buffer is reused for the next entry, so visit has to copy the name if it keeps
        // it.
        visit(name.data(), size, type);
    }
}

} // namespace

void GLProgram::setFileLoader(FileLoader loader)
{
    // Passing null restores the default loader, so the stored pointer can be called without a
    // check.
    shaderFileLoader() = loader ? loader : &defaultShaderFileLoader;
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* v, const GLchar* f)
{
    return createWithByteArrays(v, f, std::string(), std::string());
}

// With three arguments the last string is the defines; with four, the headers come third and the
// defines fourth.
GLProgram* GLProgram::createWithByteArrays(const GLchar* v, const GLchar* f, const std::string& defines)
{
    return createWithByteArrays(v, f, std::string(), defines);
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* v, const GLchar* f, const std::string& headers,
                                           const std::string& defines)
{
    return createGLProgram([&](GLProgram* p) { return p->initWithByteArrays(v, f, headers, defines); });
}

GLProgram* GLProgram::createWithFilenames(const std::string& v, const std::string& f)
{
    return createWithFilenames(v, f, std::string());
}

GLProgram* GLProgram::createWithFilenames(const std::string& v, const std::string& f, const std::string& defines)
{
    return createGLProgram([&](GLProgram* p) { return p->initWithFilenames(v, f, std::string(), defines); });
}

GLProgram::GLProgram()
{
    std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
}

GLProgram::~GLProgram()
{
    // Shaders are still held here if compiling or linking failed or link() was never called; a
    // successful link() has already deleted them and set both names to 0.
    if (_vertShader)
        glc::deleteShader(_vertShader);
    if (_fragShader)
        glc::deleteShader(_fragShader);
    _vertShader = _fragShader = 0;
    // A true result means the cache has taken over the GL program, so it must not be deleted here.
    // The sources string is the key it is stored under.
    if (_program && !GLProgramCache::keepLinkedProgram(_linkedSources, _program))
        GL::deleteProgram(_program);
    clearUniformValueCache();
}

// Empty pieces between semicolons are skipped: "A;;B" is extended to "A;;B;", the piece from 2 to
// 2 has no length, and the result is "\n#define A\n#define B\n". Names and values are separated by
// a space, as in "B 2", since the text is copied behind #define unchanged.
std::string GLProgram::convertDefines(const std::string& compileTimeDefines)
{
    if (compileTimeDefines.empty())
        return std::string();
    std::string text = compileTimeDefines;
    // A closing semicolon ends the last piece like the others, so the search in the loop finds an
    // end for each one.
    if (text.back() != ';')
        text += ';';
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            out += "\n#define " + text.substr(start, end - start);
        start = end + 1;
    }
    out += "\n";
    return out;
}

bool GLProgram::initWithByteArrays(const GLchar* v, const GLchar* f)
{
    return initWithByteArrays(v, f, std::string(), std::string());
}

bool GLProgram::initWithByteArrays(const GLchar* v, const GLchar* f, const std::string& defines)
{
    return initWithByteArrays(v, f, std::string(), defines);
}

// Either source may be null, which leaves that stage out. On a compile failure it returns false
// with the program and the shaders made so far still held, so the shader log can be read; the
// destructor frees them.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    // The key describes the previous sources and must not outlive them, or the destructor could
    // file this program under the wrong key.
    _linkedSources.clear();
    _program = glc::createProgram();
    const std::string defines = convertDefines(compileTimeDefines);
    _vertShader = _fragShader = 0;

    if (vShaderByteArray &&
        !compileStage(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines))
        return false;
    if (fShaderByteArray &&
        !compileStage(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines))
        return false;

    if (_vertShader)
        glc::attachShader(_program, _vertShader);
    if (_fragShader)
        glc::attachShader(_program, _fragShader);
    // Cached bytes belong to locations of the former program; left in place, they could make a
    // first upload to the new one look unchanged and be skipped.
    clearUniformValueCache();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& v, const std::string& f)
{
    return initWithFilenames(v, f, std::string(), std::string());
}

bool GLProgram::initWithFilenames(const std::string& v, const std::string& f, const std::string& defines)
{
    return initWithFilenames(v, f, std::string(), defines);
}

// c_str() is never null, so both stages are compiled here, even when a loader returned an empty
// string; leaving a stage out is possible only through initWithByteArrays().
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    const std::string vertexSource = shaderFileLoader()(vShaderFilename);
    const std::string fragmentSource = shaderFileLoader()(fShaderFilename);
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders, compileTimeDefines);
}

// Concatenates prefix and source, compiles them, and leaves the new shader in *shader even on
// failure, so that readShaderLog() can use it.
bool GLProgram::compileStage(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                             const std::string& convertedDefines)
{
    if (!source)
        return false;
    const char* precision = type == GL_VERTEX_SHADER ? "precision highp float;\n precision highp int;\n"
                                                     : "precision mediump float;\n precision mediump int;\n";
    // The order matters. Non-empty headers replace the precision lines, so for a fragment shader
    // they must set a default float precision themselves, as GLSL ES has none there and the
    // uniform block after them needs it. Defines follow the block, so a macro cannot alter its
    // declarations, and precede the source that uses them.
    const GLchar* sources[] = {
        headers.empty() ? precision : headers.c_str(),
        BUILTIN_UNIFORM_BLOCK,
        convertedDefines.c_str(),
        source,
    };
    *shader = glc::createShader(type);
    // Null lengths mean that each string is read up to its terminator.
    glc::shaderSource(*shader, 4, sources, nullptr);
    glc::compileShader(*shader);
    GLint status = 0;
    glc::getShaderiv(*shader, GL_COMPILE_STATUS, &status);
    if (!status)
        return false;
    return status == GL_TRUE;
}

// Bindings take effect at the next link, so this runs just before it. It also overrides an earlier
// bindAttribLocation() for one of these names.
void GLProgram::bindStandardAttributes()
{
    static const struct {
        const char* name;
        GLuint slot;
    } kAttributes[] = {
        {ATTRIBUTE_NAME_POSITION, VERTEX_ATTRIB_POSITION},     {ATTRIBUTE_NAME_COLOR, VERTEX_ATTRIB_COLOR},
        {ATTRIBUTE_NAME_TEX_COORD, VERTEX_ATTRIB_TEX_COORD},   {ATTRIBUTE_NAME_TEX_COORD1, VERTEX_ATTRIB_TEX_COORD1},
        {ATTRIBUTE_NAME_TEX_COORD2, VERTEX_ATTRIB_TEX_COORD2}, {ATTRIBUTE_NAME_TEX_COORD3, VERTEX_ATTRIB_TEX_COORD3},
        {ATTRIBUTE_NAME_NORMAL, VERTEX_ATTRIB_NORMAL},
    };
    for (const auto& a : kAttributes)
        glc::bindAttribLocation(_program, a.slot, a.name);
}

// On success the records are filled and the shaders given up, so the shader logs read as empty
// afterwards. On failure the program is deleted and set to 0 while the shaders stay for their
// logs; linking again then needs a new init call.
bool GLProgram::link()
{
    if (!_program)
        return false;
    // Linking forgets the key, so setLinkedSources() has to be called after link().
    _linkedSources.clear();
    bindStandardAttributes();
    glc::linkProgram(_program);
    GLint status = 0;
    glc::getProgramiv(_program, GL_LINK_STATUS, &status);
    if (status) {
        collectActiveAttributes();
        collectActiveUniforms();
        // A shader still attached to a program is only marked by this call; GL frees it when the
        // program goes.
        if (_vertShader)
            glc::deleteShader(_vertShader);
        if (_fragShader)
            glc::deleteShader(_fragShader);
        _vertShader = _fragShader = 0;
    } else {
        GL::deleteProgram(_program);
        _program = 0;
    }
    return status == GL_TRUE;
}

// The built-in locations are not read here, so updateUniforms() has to follow; it also gives the
// samplers their texture units back after the zeroing.
bool GLProgram::initWithLinkedProgram(GLuint program)
{
    GLint status = 0;
    // The zero and isProgram checks come first, so a stale name is not queried; status then stays
    // 0 and the call returns false with this object unchanged.
    if (program && glc::isProgram(program))
        glc::getProgramiv(program, GL_LINK_STATUS, &status);
    dropPendingGLErrors();
    if (status != GL_TRUE)
        return false;
    _program = program;
    _linkedSources.clear();
    _vertShader = _fragShader = 0;
    _userUniforms.clear();
    _vertexAttribs.clear();
    // The cache is emptied because the program's uniforms are about to become zero; the first
    // upload to each location then goes through whatever its value.
    clearUniformValueCache();
    collectActiveAttributes();
    collectActiveUniforms();
    zeroActiveUniforms();
    return true;
}

// Writes zeros past the per-location cache, which its caller has just emptied. Built-in uniforms
// are included, unlike in collectActiveUniforms().
void GLProgram::zeroActiveUniforms()
{
    GLint count = 0;
    GLint maxLength = 0;
    glc::getProgramiv(_program, GL_ACTIVE_UNIFORMS, &count);
    glc::getProgramiv(_program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    if (count < 1 || maxLength < 1)
        return;
    // Set on the program directly, then put back what the state cache
    // remembers, so that it stays true.
    const int32_t remembered = GL::currentProgram();
    glc::useProgram(_program);
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    std::vector<GLfloat> floats;
    std::vector<GLint> ints;
    for (GLint i = 0; i < count; ++i) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glc::getActiveUniform(_program, static_cast<GLuint>(i), maxLength, &length, &size, &type, name.data());
        name[static_cast<size_t>(length)] = '\0';
        const GLint location = glc::getUniformLocation(_program, name.data());
        if (location < 0 || size < 1)
            continue;
        // Sized for the largest case of each kind: 16 floats per element for a mat4 and 4 ints for
        // an ivec4. A vec3 array of size 5 gets 80 zeros and uses 15.
        floats.assign(static_cast<size_t>(size) * 16, 0.0f);
        ints.assign(static_cast<size_t>(size) * 4, 0);
        switch (type) {
        case GL_FLOAT:
            glc::uniform1fv(location, size, floats.data());
            break;
        case GL_FLOAT_VEC2:
            glc::uniform2fv(location, size, floats.data());
            break;
        case GL_FLOAT_VEC3:
            glc::uniform3fv(location, size, floats.data());
            break;
        case GL_FLOAT_VEC4:
            glc::uniform4fv(location, size, floats.data());
            break;
        case GL_FLOAT_MAT2:
            glc::uniformMatrix2fv(location, size, GL_FALSE, floats.data());
            break;
        case GL_FLOAT_MAT3:
            glc::uniformMatrix3fv(location, size, GL_FALSE, floats.data());
            break;
        case GL_FLOAT_MAT4:
            glc::uniformMatrix4fv(location, size, GL_FALSE, floats.data());
            break;
        case GL_INT_VEC2:
        case GL_BOOL_VEC2:
            glc::uniform2iv(location, size, ints.data());
            break;
        case GL_INT_VEC3:
        case GL_BOOL_VEC3:
            glc::uniform3iv(location, size, ints.data());
            break;
        case GL_INT_VEC4:
        case GL_BOOL_VEC4:
            glc::uniform4iv(location, size, ints.data());
            break;
        default:
            glc::uniform1iv(location, size, ints.data());
            break; // int, bool, samplers
        }
    }
    // A negative remembered value means there is no known program to go back to, so this one stays
    // current.
    glc::useProgram(remembered >= 0 ? static_cast<GLuint>(remembered) : _program);
    dropPendingGLErrors();
}

void GLProgram::collectActiveAttributes()
{
    forEachActive(_program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glc::getActiveAttrib,
                  [this](const GLchar* name, GLint size, GLenum type) {
                      VertexAttrib attrib;
                      attrib.size = size;
                      attrib.type = type;
                      attrib.name = name;
                      attrib.index = static_cast<GLuint>(glc::getAttribLocation(_program, name));
                      _vertexAttribs[attrib.name] = attrib;
                  });
}

// Records the caller's own uniforms; names starting with "CC_" are left to updateUniforms().
void GLProgram::collectActiveUniforms()
{
    forEachActive(_program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, glc::getActiveUniform,
                  [this](const GLchar* name, GLint size, GLenum type) {
                      std::string uniformName = name;
                      if (uniformName.compare(0, 3, "CC_") == 0)
                          return;
                      // GL reports an array by its first element, so "u_bones[0]" is cut at index
                      // 7 and stored as "u_bones", the name callers pass to getUniform(); size
                      // keeps the element count.
                      const size_t bracket = uniformName.rfind('[');
                      if (bracket != std::string::npos)
                          uniformName.resize(bracket);
                      Uniform uniform;
                      uniform.size = size;
                      uniform.type = type;
                      uniform.name = uniformName;
                      uniform.location = glc::getUniformLocation(_program, uniformName.c_str());
                      dropPendingGLErrors();
                      _userUniforms[uniformName] = uniform;
                  });
}

// Run after each link, since linking may move locations. With no program every slot becomes -1 and
// no flag is set, so setUniformsForBuiltins() uploads nothing.
void GLProgram::updateUniforms()
{
    _flags = 0;
    for (int i = 0; i < UNIFORM_MAX; ++i)
        _builtInUniforms[i] = _program ? glc::getUniformLocation(_program, kBuiltinUniformNames[i]) : -1;

    auto present = [this](int slot) { return _builtInUniforms[slot] != -1; };
    // One bit covers three uniforms, so some may be missing when it is set; their location -1 is
    // turned away by checkUniformValueChanged().
    if (present(UNIFORM_TIME) || present(UNIFORM_SIN_TIME) || present(UNIFORM_COS_TIME))
        _flags |= kFlagTime;
    if (present(UNIFORM_NORMAL_MATRIX))
        _flags |= kFlagNormal;
    if (present(UNIFORM_MVP_MATRIX))
        _flags |= kFlagMVP;
    if (present(UNIFORM_MULTIVIEW_MVP_MATRIX))
        _flags |= kFlagMultiViewMVP;
    if (present(UNIFORM_MV_MATRIX))
        _flags |= kFlagMV;
    if (present(UNIFORM_P_MATRIX))
        _flags |= kFlagP;
    if (present(UNIFORM_MULTIVIEW_P_MATRIX))
        _flags |= kFlagMultiViewP;
    if (present(UNIFORM_RANDOM01))
        _flags |= kFlagRandom;

    // glUniform calls act on the current program, so this one must be current before the samplers
    // are set: CC_Texture0 to CC_Texture3 read texture units 0 to 3.
    use();
    for (int i = 0; i < 4; ++i)
        if (present(UNIFORM_SAMPLER0 + i))
            setUniformLocationWith1i(_builtInUniforms[UNIFORM_SAMPLER0 + i], i);
    dropPendingGLErrors();
}

// Forgets the GL names without deleting them, so the destructor will not delete them either. The
// attribute and uniform records are left as they are.
void GLProgram::reset()
{
    _linkedSources.clear();
    _vertShader = _fragShader = 0;
    std::memset(_builtInUniforms, 0, sizeof(_builtInUniforms));
    _program = 0;
    clearUniformValueCache();
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

void GLProgram::setUniformsForBuiltins()
{
    setUniformsForBuiltins(RenderEnvironment::modelViewTop());
}

// The program must be current. Each value is computed only if its flag is set, and an unchanged
// result is stopped by the cache.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    const Mat4 projection = RenderEnvironment::projectionTop(0);
    const int stacks = RenderEnvironment::projectionStackCount();
    if (_flags & kFlagP)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    if (_flags & kFlagMultiViewP) {
        Mat4 matrices[4];
        // With fewer than four projection stacks, the remaining entries keep their
        // default-constructed value; further stacks are ignored.
        for (int i = 0; i < std::min(stacks, 4); ++i)
            matrices[i] = RenderEnvironment::projectionTop(i);
        float packed[64];
        for (int i = 0; i < 4; ++i)
            std::memcpy(packed + 16 * i, matrices[i].m, sizeof(matrices[i].m));
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], packed, 4);
    }
    if (_flags & kFlagMV)
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    if (_flags & kFlagMVP) {
        Mat4 mvp;
        Mat4::multiply(projection, modelView, &mvp);
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags & kFlagMultiViewMVP) {
        // Here all four products are packed straight into one block, matrix i starting at float 16
        // * i, as GL expects for a mat4 array.
        float packed[64];
        for (int i = 0; i < 4; ++i) {
            Mat4 m;
            if (i < std::min(stacks, 4))
                Mat4::multiply(RenderEnvironment::projectionTop(i), modelView, &m);
            std::memcpy(packed + 16 * i, m.m, sizeof(m.m));
        }
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], packed, 4);
    }
    // Normals need the inverse transpose of the 3x3 part, so that they stay perpendicular under
    // uneven scaling: a scale of 2 along x gives 0.5 in normal[0]. Elements 12 to 14 are the
    // translation, which must not affect directions, and elements 3, 7 and 11 are skipped when the
    // columns are packed to nine floats.
    if (_flags & kFlagNormal) {
        Mat4 n = modelView;
        n.m[12] = n.m[13] = n.m[14] = 0.0f;
        n.inverse();
        n.transpose();
        const GLfloat normal[9] = {n.m[0], n.m[1], n.m[2], n.m[4], n.m[5], n.m[6], n.m[8], n.m[9], n.m[10]};
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normal, 1);
    }
    if (_flags & kFlagTime) {
        // Time is counted in frames, not read from a clock: 120 frames at an interval of 1/60 give
        // t = 2 and CC_Time = (0.2, 2, 4, 8). In the sine and cosine vectors the first three
        // components are t/8, t/4 and t/2, and only the fourth is the sine or cosine.
        const float t = static_cast<float>(RenderEnvironment::totalFrames()) *
                        static_cast<float>(RenderEnvironment::animationInterval());
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_TIME], t / 10.0f, t, t * 2.0f, t * 4.0f);
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_SIN_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::sin(t));
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_COS_TIME], t / 8.0f, t / 4.0f, t / 2.0f, std::cos(t));
    }
    if (_flags & kFlagRandom) {
        // Divides by 2^31, so with a RAND_MAX of 2147483647 a draw of 1073741824 gives 0.5. The
        // largest draws round up in float, so 1.0 itself can occur. A smaller RAND_MAX narrows the
        // range.
        const float scale = 1.0f / 2147483648.0f;
        const float r0 = static_cast<float>(std::rand()) * scale;
        const float r1 = static_cast<float>(std::rand()) * scale;
        const float r2 = static_cast<float>(std::rand()) * scale;
        const float r3 = static_cast<float>(std::rand()) * scale;
        setUniformLocationWith4f(_builtInUniforms[UNIFORM_RANDOM01], r0, r1, r2, r3);
    }
}

// The pointer leads into the map and is good until that record is removed, for example by
// initWithLinkedProgram(). Null means the name is not an active caller uniform; arrays are found
// without "[0]".
Uniform* GLProgram::getUniform(const std::string& name)
{
    auto it = _userUniforms.find(name);
    return it == _userUniforms.end() ? nullptr : &it->second;
}

VertexAttrib* GLProgram::getVertexAttrib(const std::string& name)
{
    auto it = _vertexAttribs.find(name);
    return it == _vertexAttribs.end() ? nullptr : &it->second;
}

GLint GLProgram::getAttribLocation(const std::string& name) const
{
    return glc::getAttribLocation(_program, name.c_str());
}

// Asks GL on each call, so unlike getUniform() it also finds "CC_" names; -1 means not active.
GLint GLProgram::getUniformLocation(const std::string& name) const
{
    return glc::getUniformLocation(_program, name.c_str());
}

void GLProgram::bindAttribLocation(const std::string& name, GLuint index) const
{
    glc::bindAttribLocation(_program, index, name.c_str());
}

std::string GLProgram::readShaderLog(GLuint shader)
{
    if (!shader)
        return std::string();
    GLint length = 0;
    glc::getShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1)
        return std::string();
    // Zero-filled and one longer than the log, so the text ends properly even if GL writes
    // nothing.
    std::vector<GLchar> text(static_cast<size_t>(length) + 1, '\0');
    glc::getShaderInfoLog(shader, length, nullptr, text.data());
    return std::string(text.data());
}

std::string GLProgram::getVertexShaderLog() const
{
    return readShaderLog(_vertShader);
}
std::string GLProgram::getFragmentShaderLog() const
{
    return readShaderLog(_fragShader);
}

std::string GLProgram::getDescription() const
{
    char text[160];
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                  static_cast<int>(_fragShader));
    return text;
}

// The map holds raw malloc memory, so the blocks must be freed before the entries go; erasing an
// entry elsewhere without this would leak its bytes.
void GLProgram::clearUniformValueCache()
{
    for (auto& entry : _hashForUniforms)
        std::free(entry.second.bytes);
    _hashForUniforms.clear();
}

// Decides whether a setter has to call GL, and remembers the new bytes when it does. Comparison is
// by bits, so 0.0f and -0.0f count as different. A location of -1 returns false, which lets
// callers set uniforms the shader lacks.
bool GLProgram::checkUniformValueChanged(GLint location, const void* data, size_t bytes)
{
    if (location < 0)
        return false;
    auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        // Asking for at least one byte makes a null result mean out of memory; the value is then
        // uploaded without being remembered.
        auto* copy = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
        if (!copy)
            return true;
        std::memcpy(copy, data, bytes);
        _hashForUniforms.emplace(location, CachedValue{copy, bytes});
        return true;
    }
    CachedValue& cached = it->second;
    if (cached.size < bytes) {
        auto* grown = static_cast<unsigned char*>(std::realloc(cached.bytes, bytes));
        if (!grown)
            return true;
        cached.bytes = grown;
        std::memcpy(cached.bytes, data, bytes);
        cached.size = bytes;
        return true;
    }
    // A shorter upload touches only the front of the entry: after four vec4 (64 bytes), setting
    // one compares and replaces 16 bytes, and the other 48 still match what GL holds for the later
    // elements. For that reason cached.size is not reduced.
    if (std::memcmp(cached.bytes, data, bytes) == 0)
        return false;
    std::memcpy(cached.bytes, data, bytes);
    return true;
}

void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    if (checkUniformValueChanged(location, &i1, sizeof(i1)))
        glc::uniform1i(location, i1);
}

// In the array setters n counts vectors or matrices, not numbers: three ivec2 are n = 3 and 24
// bytes. The byte count must match the GL call, or changes in the tail would go unnoticed.
void GLProgram::setUniformLocationWith2iv(GLint location, const GLint* ints, unsigned int n)
{
    if (checkUniformValueChanged(location, ints, sizeof(GLint) * 2 * n))
        glc::uniform2iv(location, static_cast<GLsizei>(n), ints);
}

void GLProgram::setUniformLocationWith3iv(GLint location, const GLint* ints, unsigned int n)
{
    if (checkUniformValueChanged(location, ints, sizeof(GLint) * 3 * n))
        glc::uniform3iv(location, static_cast<GLsizei>(n), ints);
}

void GLProgram::setUniformLocationWith4iv(GLint location, const GLint* ints, unsigned int n)
{
    if (checkUniformValueChanged(location, ints, sizeof(GLint) * 4 * n))
        glc::uniform4iv(location, static_cast<GLsizei>(n), ints);
}

void GLProgram::setUniformLocationWith1f(GLint location, GLfloat f1)
{
    if (checkUniformValueChanged(location, &f1, sizeof(f1)))
        glc::uniform1f(location, f1);
}

void GLProgram::setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2)
{
    // Packed into an array so that all components are compared as one value; a change in one of
    // them uploads the whole vector.
    const GLfloat v[2] = {f1, f2};
    if (checkUniformValueChanged(location, v, sizeof(v)))
        glc::uniform2f(location, f1, f2);
}

void GLProgram::setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    const GLfloat v[3] = {f1, f2, f3};
    if (checkUniformValueChanged(location, v, sizeof(v)))
        glc::uniform3f(location, f1, f2, f3);
}

void GLProgram::setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    const GLfloat v[4] = {f1, f2, f3, f4};
    if (checkUniformValueChanged(location, v, sizeof(v)))
        glc::uniform4f(location, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int n)
{
    if (checkUniformValueChanged(location, floats, sizeof(GLfloat) * n))
        glc::uniform1fv(location, static_cast<GLsizei>(n), floats);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int n)
{
    if (checkUniformValueChanged(location, floats, sizeof(GLfloat) * 2 * n))
        glc::uniform2fv(location, static_cast<GLsizei>(n), floats);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int n)
{
    if (checkUniformValueChanged(location, floats, sizeof(GLfloat) * 3 * n))
        glc::uniform3fv(location, static_cast<GLsizei>(n), floats);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int n)
{
    if (checkUniformValueChanged(location, floats, sizeof(GLfloat) * 4 * n))
        glc::uniform4fv(location, static_cast<GLsizei>(n), floats);
}

// Matrices are cached as tightly packed columns: 4, 9 or 16 floats each for the three sizes, so
// two mat3 take 72 bytes.
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* m, unsigned int n)
{
    if (checkUniformValueChanged(location, m, sizeof(GLfloat) * 4 * n))
        glc::uniformMatrix2fv(location, static_cast<GLsizei>(n), m);
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* m, unsigned int n)
{
    if (checkUniformValueChanged(location, m, sizeof(GLfloat) * 9 * n))
        glc::uniformMatrix3fv(location, static_cast<GLsizei>(n), m);
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* m, unsigned int n)
{
    if (checkUniformValueChanged(location, m, sizeof(GLfloat) * 16 * n))
        glc::uniformMatrix4fv(location, static_cast<GLsizei>(n), m);
}

} // namespace e2d
