/*
 * Keeps the source of one vertex attribute and hands it to GL on apply(). Either setter enables
 * the object and selects its own kind of source, so the last one called decides what apply() does.
 * The callback is a heap copy owned by this object and is duplicated on copying.
 */
#include "renderer/VertexAttribValue.h"

#include "base/GLCalls.h"
#include "renderer/GLProgram.h"

namespace e2d {

VertexAttribValue::VertexAttribValue(const VertexAttribValue& other)
    : _vertexAttrib(other._vertexAttrib), _useCallback(other._useCallback), _enabled(other._enabled),
      _pointer(other._pointer),
      _callback(other._callback ? new std::function<void(VertexAttrib*)>(*other._callback) : nullptr)
{
}

VertexAttribValue& VertexAttribValue::operator=(const VertexAttribValue& other)
{
    // Self-assignment would otherwise delete the callback and then copy from the freed object.
    if (this != &other) {
        delete _callback;
        _vertexAttrib = other._vertexAttrib;
        _useCallback = other._useCallback;
        _enabled = other._enabled;
        _pointer = other._pointer;
        _callback = other._callback ? new std::function<void(VertexAttrib*)>(*other._callback) : nullptr;
    }
    return *this;
}

VertexAttribValue::~VertexAttribValue()
{
    delete _callback;
}

void VertexAttribValue::apply()
{
    if (!_enabled || !_vertexAttrib)
        return;
    if (_useCallback) {
        if (_callback && *_callback)
            (*_callback)(_vertexAttrib);
        return;
    }
    // Sets the pointer but does not switch the attribute array on. GL reads the last argument as a
    // byte offset when an array buffer is bound, else as a client address.
    glc::vertexAttribPointer(_vertexAttrib->index, _pointer.size, _pointer.type, _pointer.normalized, _pointer.stride,
                             _pointer.pointer);
}

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer)
{
    _pointer.size = size;
    _pointer.type = type;
    _pointer.normalized = normalized;
    _pointer.stride = stride;
    _pointer.pointer = pointer;
    // An earlier callback stays allocated but is no longer called.
    _useCallback = false;
    _enabled = true;
}

void VertexAttribValue::setCallback(const std::function<void(VertexAttrib*)>& callback)
{
    delete _callback;
    _callback = new std::function<void(VertexAttrib*)>(callback);
    _useCallback = true;
    _enabled = true;
}

} // namespace e2d
