#pragma once
// One uniform's value in a program state: a plain value (up to a mat4), a
// texture with its unit, a caller-owned float array, or a callback. Applying
// it uploads through the program's byte cache.

#include "renderer/RendererFoundation.h"

#include <GLES2/gl2.h>

#include <functional>

namespace e2d {

class GLProgram;
class Texture2D;
struct Uniform;

class UniformValue {
public:
    enum class Type { VALUE, POINTER, CALLBACK_FN };

    UniformValue() = default;
    UniformValue(Uniform* uniform, GLProgram* glprogram);
    UniformValue(const UniformValue& other);
    UniformValue& operator=(const UniformValue& other);
    ~UniformValue();

    void apply();

    void setCallback(const std::function<void(GLProgram*, Uniform*)>& callback);
    void setFloat(float value);
    void setInt(int value);
    void setFloatv(GLsizei size, const float* pointer);
    void setVec2(const Vec2& value);
    void setVec2v(GLsizei size, const Vec2* pointer);
    void setVec3(const Vec3& value);
    void setVec3v(GLsizei size, const Vec3* pointer);
    void setVec4(const Vec4& value);
    void setVec4v(GLsizei size, const Vec4* pointer);
    void setMat4(const Mat4& value);
    // Retains the texture and remembers its GL name (read now) and the unit.
    void setTexture(Texture2D* texture, GLint textureUnit);

    Uniform* getUniform() const { return _uniform; }
    void setUniform(Uniform* uniform) { _uniform = uniform; }
    Type getType() const { return _type; }
    Texture2D* getTexture() const { return _texture.texture; }
    GLint getTextureUnit() const { return _texture.unit; }
    GLuint getTextureName() const { return _texture.name; }

private:
    void copyFrom(const UniformValue& other);
    void dropOwned();

    Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Type _type = Type::VALUE;
    union {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
    } _value{};
    struct {
        GLuint name = 0;
        GLint unit = 0;
        Texture2D* texture = nullptr;
    } _texture;
    struct {
        const float* pointer = nullptr;
        GLsizei size = 0;
    } _pointer;
    std::function<void(GLProgram*, Uniform*)>* _callback = nullptr;
};

} // namespace e2d
