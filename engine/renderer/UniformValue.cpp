/*
 * Stores a value for one uniform and uploads it when apply() runs. The setters record the data
 * along with a kind (plain value, borrowed array or callback); apply() branches on that kind first
 * and then on the uniform's GL type to choose the upload call. The callback and the texture
 * reference are owned, so copying, assignment and destruction all go through one pair of helpers
 * that acquire and give back.
 */
#include "renderer/UniformValue.h"

#include "base/RefMaking.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Texture2D.h"

#include <cstring>

namespace e2d {

UniformValue::UniformValue(Uniform* uniform, GLProgram* glprogram) : _uniform(uniform), _glprogram(glprogram) {}

UniformValue::UniformValue(const UniformValue& other)
{
    // No dropOwned is needed first: the default member initialisers have already left the callback
    // and texture null.
    copyFrom(other);
}

UniformValue& UniformValue::operator=(const UniformValue& other)
{
    // Without this test, self-assignment would delete the callback and release the texture before
    // copyFrom reads them.
    if (this != &other) {
        dropOwned();
        copyFrom(other);
    }
    return *this;
}

UniformValue::~UniformValue()
{
    dropOwned();
}

// Overwrites the owned pointers without freeing them, so the object must own nothing on entry. The
// float array pointer is copied as it is: both objects then read the same caller array.
void UniformValue::copyFrom(const UniformValue& other)
{
    _uniform = other._uniform;
    _glprogram = other._glprogram;
    _type = other._type;
    _value = other._value;
    _texture = other._texture;
    _pointer = other._pointer;
    // A copy owns its own callback and its own reference to the texture.
    _callback = other._callback ? new std::function<void(GLProgram*, Uniform*)>(*other._callback) : nullptr;
    if (_texture.texture)
        _texture.texture->retain();
}

void UniformValue::dropOwned()
{
    delete _callback;
    // Nulling both pointers leaves the object owning nothing, as copyFrom requires, and makes a
    // second call harmless.
    _callback = nullptr;
    // Released whatever the sampler type: a texture stored here was retained
    // when it was set, so it must be given back.
    if (_texture.texture)
        _texture.texture->release();
    _texture.texture = nullptr;
}

void UniformValue::apply()
{
    if (!_uniform || !_glprogram)
        return;
    const GLint location = _uniform->location;
    // A callback does the whole upload itself, so the stored value is not sent as well.
    if (_type == Type::CALLBACK_FN) {
        // Tests the pointer and then the function inside it, since calling an empty std::function
        // throws.
        if (_callback && *_callback)
            (*_callback)(_glprogram, _uniform);
        return;
    }
    if (_type == Type::POINTER) {
        // Counts elements of the uniform's type, not floats: size 3 on a GL_FLOAT_VEC2 uniform
        // reads 6 floats from the array. Types outside this switch upload nothing.
        const auto count = static_cast<unsigned int>(_pointer.size);
        switch (_uniform->type) {
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1fv(location, _pointer.pointer, count);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2fv(location, _pointer.pointer, count);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3fv(location, _pointer.pointer, count);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4fv(location, _pointer.pointer, count);
            break;
        default:
            break;
        }
        return;
    }
    // The uniform's declared type, not the setter last called, selects the union member to read.
    // The setter therefore has to match the shader: a float stored for a GL_INT uniform would have
    // its bits read as an integer.
    switch (_uniform->type) {
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationWith1f(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationWith2f(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationWith3f(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationWith4f(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                             _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    // A sampler uniform holds a texture unit index, not a texture name, so the unit is uploaded
    // and the name is then bound to that unit.
    case GL_SAMPLER_2D:
        _glprogram->setUniformLocationWith1i(location, _texture.unit);
        GL::bindTexture2DN(static_cast<GLuint>(_texture.unit), _texture.name);
        break;
    case GL_SAMPLER_CUBE:
        _glprogram->setUniformLocationWith1i(location, _texture.unit);
        GL::bindTextureN(static_cast<GLuint>(_texture.unit), _texture.name, GL_TEXTURE_CUBE_MAP);
        break;
    default:
        break;
    }
}

void UniformValue::setCallback(const std::function<void(GLProgram*, Uniform*)>& callback)
{
    delete _callback;
    _callback = new std::function<void(GLProgram*, Uniform*)>(callback);
    // Only the kind changes here; a later setFloat switches back to a plain value, while the
    // callback stays allocated until it is replaced or the object drops it.
    _type = Type::CALLBACK_FN;
}

void UniformValue::setFloat(float value)
{
    _value.floatValue = value;
    _type = Type::VALUE;
}

void UniformValue::setInt(int value)
{
    _value.intValue = value;
    _type = Type::VALUE;
}

void UniformValue::setFloatv(GLsizei size, const float* pointer)
{
    // The array is borrowed, not copied. It must outlive the last apply(), and values changed in
    // place are read by the next one.
    _pointer.pointer = pointer;
    _pointer.size = size;
    _type = Type::POINTER;
}

void UniformValue::setVec2(const Vec2& value)
{
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _type = Type::VALUE;
}

void UniformValue::setVec2v(GLsizei size, const Vec2* pointer)
{
    // The cast relies on Vec2 being two packed floats. The size stays a count of vectors, which is
    // what apply() expects.
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3(const Vec3& value)
{
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
    _type = Type::VALUE;
}

void UniformValue::setVec3v(GLsizei size, const Vec3* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4(const Vec4& value)
{
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
    _type = Type::VALUE;
}

void UniformValue::setVec4v(GLsizei size, const Vec4* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setMat4(const Mat4& value)
{
    // Copies 16 floats, so later changes to the caller's matrix have no effect on the stored
    // value.
    std::memcpy(_value.matrixValue, value.m, sizeof(_value.matrixValue));
    _type = Type::VALUE;
}

void UniformValue::setTexture(Texture2D* texture, GLint textureUnit)
{
    if (!assignRetained(_texture.texture, texture))
        return;
    _texture.name = texture ? texture->getName() : 0;
    _texture.unit = textureUnit;
    _type = Type::VALUE;
}

} // namespace e2d
