#pragma once
// One linked GLES 2 program. Every shader gets a fixed prefix (precision
// lines, the built-in "CC_" uniform block, caller defines); fixed attribute
// names are bound to fixed slots before linking; built-in uniforms are fed
// per draw. Every upload passes a per-location byte cache so an unchanged
// value costs no GL call.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace e2d {

struct VertexAttrib {
    GLuint index = 0;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

struct Uniform {
    GLint location = -1;
    GLint size = 0;
    GLenum type = 0;
    std::string name;
};

class GLProgram : public Ref {
public:
    enum {
        VERTEX_ATTRIB_POSITION,
        VERTEX_ATTRIB_COLOR,
        VERTEX_ATTRIB_TEX_COORD,
        VERTEX_ATTRIB_TEX_COORD1,
        VERTEX_ATTRIB_TEX_COORD2,
        VERTEX_ATTRIB_TEX_COORD3,
        VERTEX_ATTRIB_NORMAL,
        VERTEX_ATTRIB_MAX,
    };

    enum {
        UNIFORM_AMBIENT_COLOR,
        UNIFORM_P_MATRIX,
        UNIFORM_MULTIVIEW_P_MATRIX,
        UNIFORM_MV_MATRIX,
        UNIFORM_MVP_MATRIX,
        UNIFORM_MULTIVIEW_MVP_MATRIX,
        UNIFORM_NORMAL_MATRIX,
        UNIFORM_TIME,
        UNIFORM_SIN_TIME,
        UNIFORM_COS_TIME,
        UNIFORM_RANDOM01,
        UNIFORM_SAMPLER0,
        UNIFORM_SAMPLER1,
        UNIFORM_SAMPLER2,
        UNIFORM_SAMPLER3,
        UNIFORM_MAX,
    };

    static const char* const ATTRIBUTE_NAME_POSITION;
    static const char* const ATTRIBUTE_NAME_COLOR;
    static const char* const ATTRIBUTE_NAME_TEX_COORD;
    static const char* const ATTRIBUTE_NAME_TEX_COORD1;
    static const char* const ATTRIBUTE_NAME_TEX_COORD2;
    static const char* const ATTRIBUTE_NAME_TEX_COORD3;
    static const char* const ATTRIBUTE_NAME_NORMAL;
    static const char* const UNIFORM_NAME_ALPHA_TEST_VALUE;

    // The exact built-in uniform block compiled in front of every shader.
    static const char* const BUILTIN_UNIFORM_BLOCK;

    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders,
                                           const std::string& compileTimeDefines);
    // Shader files are read through a loader the file system installs; the
    // default loader reads the path as given.
    using FileLoader = std::string (*)(const std::string& filename);
    static void setFileLoader(FileLoader loader);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    static GLProgram* createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines);

    GLProgram();

    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeDefines);
    bool initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                            const std::string& compileTimeHeaders, const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines);

    bool link();
    // Takes `program`, linked earlier on the current context and held by no
    // other object, as if it had just been linked here: attributes and
    // uniforms are read back and every uniform is set to zero, as a new link
    // leaves it. False (and nothing taken) when it is not a linked program.
    bool initWithLinkedProgram(GLuint program);
    // The key its GL program is kept under when this object goes while the
    // program cache keeps linked programs (GLProgramCache::setKeepLinkedPrograms);
    // forgotten on any new compile, link or reset.
    void setLinkedSources(std::string sources) { _linkedSources = std::move(sources); }
    void use();
    void updateUniforms();
    void reset();

    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);

    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    GLint getAttribLocation(const std::string& attributeName) const;
    GLint getUniformLocation(const std::string& attributeName) const;
    void bindAttribLocation(const std::string& attributeName, GLuint index) const;
    GLuint getProgram() const { return _program; }
    // The records of the last successful link; program states point into them.
    std::unordered_map<std::string, Uniform>& getUserUniforms() { return _userUniforms; }
    std::unordered_map<std::string, VertexAttrib>& getVertexAttribs() { return _vertexAttribs; }
    GLint getBuiltinUniformLocation(int slot) const { return _builtInUniforms[slot]; }
    uint8_t getBuiltinFlags() const { return _flags; }

    std::string getVertexShaderLog() const;
    std::string getFragmentShaderLog() const;
    virtual std::string getDescription() const;

    void setUniformLocationWith1i(GLint location, GLint i1);
    void setUniformLocationWith2iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(GLint location, const GLint* ints, unsigned int numberOfArrays);
    void setUniformLocationWith1f(GLint location, GLfloat f1);
    void setUniformLocationWith2f(GLint location, GLfloat f1, GLfloat f2);
    void setUniformLocationWith3f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3);
    void setUniformLocationWith4f(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4);
    void setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray, unsigned int numberOfMatrices);

    // The defines text "A;B 2" as compiled: "\n#define A\n#define B 2\n".
    static std::string convertDefines(const std::string& compileTimeDefines);

protected:
    ~GLProgram() override;

    bool compileStage(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                      const std::string& convertedDefines);
    bool checkUniformValueChanged(GLint location, const void* data, size_t bytes);
    void bindStandardAttributes();
    void collectActiveAttributes();
    void collectActiveUniforms();
    void zeroActiveUniforms();
    static std::string readShaderLog(GLuint shader);
    void clearUniformValueCache();

    GLuint _program = 0;
    GLuint _vertShader = 0;
    GLuint _fragShader = 0;
    GLint _builtInUniforms[UNIFORM_MAX];
    std::unordered_map<std::string, Uniform> _userUniforms;
    std::unordered_map<std::string, VertexAttrib> _vertexAttribs;
    struct CachedValue {
        unsigned char* bytes = nullptr;
        size_t size = 0;
    };
    std::unordered_map<GLint, CachedValue> _hashForUniforms;
    uint8_t _flags = 0;
    std::string _linkedSources;
};

} // namespace e2d
