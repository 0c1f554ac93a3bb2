#pragma once
// A program together with the values to feed it: one value per user uniform
// and per vertex attribute, the texture of each sampler with its unit, and
// recorded auto-bindings. Drawn nodes hold one; commands apply it just before
// their draw. Built-in programs asked for by name share one state each.

#include "renderer/RendererFoundation.h"
#include "renderer/UniformValue.h"
#include "renderer/VertexAttribValue.h"

#include <GLES2/gl2.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class GLProgram;
class GLProgramState;
class Node;
class Texture2D;

class AutoBindingResolver {
public:
    AutoBindingResolver();
    virtual ~AutoBindingResolver();
    virtual bool resolveAutoBinding(GLProgramState* state, Node* node, const std::string& uniformName,
                                    const std::string& autoBinding) = 0;
};

class GLProgramState : public Ref {
public:
    // Texture units a state may hand out end here: the GL state cache tracks
    // units 0 to 15 only.
    static constexpr int kMaxTextureUnit = 15;

    static GLProgramState* create(GLProgram* glprogram);
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture);
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    GLProgramState* clone() const;

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    void setGLProgram(GLProgram* glprogram);
    GLProgram* getGLProgram() const { return _glprogram; }

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    ssize_t getVertexAttribCount() const { return static_cast<ssize_t>(_attributes.size()); }
    void setVertexAttribCallback(const std::string& name, const std::function<void(VertexAttrib*)>& callback);
    // Returns the stored value, or null when the program has no such attribute.
    VertexAttribValue* setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                              GLsizei stride, GLvoid* pointer);

    ssize_t getUniformCount() const { return static_cast<ssize_t>(_uniforms.size()); }
    // Whether applying this state sets only the program's built-in uniforms:
    // no user uniform, attribute pointer or auto-binding of its own.
    bool feedsOnlyBuiltins();

    void setUniformInt(const std::string& name, int value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformFloatv(const std::string& name, ssize_t size, const float* pointer);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec2v(const std::string& name, ssize_t size, const Vec2* pointer);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec3v(const std::string& name, ssize_t size, const Vec3* pointer);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformVec4v(const std::string& name, ssize_t size, const Vec4* pointer);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformCallback(const std::string& name, const std::function<void(GLProgram*, Uniform*)>& callback);
    void setUniformTexture(const std::string& name, Texture2D* texture);

    void setUniformInt(GLint location, int value);
    void setUniformFloat(GLint location, float value);
    void setUniformFloatv(GLint location, ssize_t size, const float* pointer);
    void setUniformVec2(GLint location, const Vec2& value);
    void setUniformVec2v(GLint location, ssize_t size, const Vec2* pointer);
    void setUniformVec3(GLint location, const Vec3& value);
    void setUniformVec3v(GLint location, ssize_t size, const Vec3* pointer);
    void setUniformVec4(GLint location, const Vec4& value);
    void setUniformVec4v(GLint location, ssize_t size, const Vec4* pointer);
    void setUniformMat4(GLint location, const Mat4& value);
    void setUniformCallback(GLint location, const std::function<void(GLProgram*, Uniform*)>& callback);
    void setUniformTexture(GLint location, Texture2D* texture);

    // The unit handed to a sampler name; -1 when it has none.
    int getTextureUnit(const std::string& name) const;
    UniformValue* getUniformValue(const std::string& name);

    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void setNodeBinding(Node* node);
    Node* getNodeBinding() const { return _nodeBinding; }

protected:
    GLProgramState() = default;
    ~GLProgramState() override;
    bool init(GLProgram* program);
    void resetGLProgram();
    void refreshBindings();
    void clearProgram();
    UniformValue* getUniformValue(GLint location);
    int textureUnitFor(const std::string& name);

    friend class GLProgramStateCache;

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = 4;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    Node* _nodeBinding = nullptr;
    std::unordered_map<std::string, std::string> _autoBindings;
};

} // namespace e2d
