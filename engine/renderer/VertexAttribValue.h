#pragma once
// One vertex attribute's source in a program state: a client pointer
// description, or a callback. Disabled until a pointer is set.

#include <GLES2/gl2.h>

#include <functional>

namespace e2d {

struct VertexAttrib;

class VertexAttribValue {
public:
    explicit VertexAttribValue(VertexAttrib* vertexAttrib = nullptr) : _vertexAttrib(vertexAttrib) {}
    VertexAttribValue(const VertexAttribValue& other);
    VertexAttribValue& operator=(const VertexAttribValue& other);
    ~VertexAttribValue();

    void apply();
    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    void setCallback(const std::function<void(VertexAttrib*)>& callback);

    VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    VertexAttrib* _vertexAttrib = nullptr;
    bool _useCallback = false;
    bool _enabled = false;
    struct {
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        GLvoid* pointer = nullptr;
    } _pointer;
    std::function<void(VertexAttrib*)>* _callback = nullptr;
};

} // namespace e2d
