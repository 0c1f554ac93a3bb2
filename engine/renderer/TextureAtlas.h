#pragma once
// A growable array of textured quads drawn from one texture with one draw
// call. Quads live in client memory and are mirrored into a GL buffer only
// when they changed; a fixed index buffer holds two triangles per quad.
// Indices are 16-bit, so an atlas holds at most 16,384 quads.

#include "renderer/RendererFoundation.h"
#include "renderer/VertexTypes.h"

#include <GLES2/gl2.h>

#include <string>

namespace e2d {

class Texture2D;

class TextureAtlas : public Ref {
public:
    static constexpr ssize_t kMaxCapacity = 65536 / 4;

    static TextureAtlas* createWithTexture(Texture2D* texture, ssize_t capacity);

    TextureAtlas() = default;

    bool initWithTexture(Texture2D* texture, ssize_t capacity);

    // Index operations refuse (and log) indices outside the capacity.
    void updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    void insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index);
    void removeQuadAtIndex(ssize_t index);
    void removeQuadsAtIndex(ssize_t index, ssize_t amount);
    void removeAllQuads() { _totalQuads = 0; }
    bool resizeCapacity(ssize_t capacity);
    void increaseTotalQuadsWith(ssize_t amount);
    void moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex);
    void moveQuadsFromIndex(ssize_t index, ssize_t newIndex);
    void fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount);

    void drawQuads();
    void drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start = 0);

    ssize_t getTotalQuads() const { return _totalQuads; }
    ssize_t getCapacity() const { return _capacity; }
    Texture2D* getTexture() const { return _texture; }
    void setTexture(Texture2D* texture);
    V3F_C4B_T2F_Quad* getQuads()
    {
        _dirty = true;
        return _quads;
    }
    const unsigned short* getIndices() const { return _indices; }
    bool isDirty() const { return _dirty; }
    void setDirty(bool dirty) { _dirty = dirty; }
    virtual std::string getDescription() const;

protected:
    ~TextureAtlas() override;

    void setupIndices();
    void setupGLObjects();
    void mapBuffers();
    bool indexInRange(ssize_t index, const char* operation) const;

    unsigned short* _indices = nullptr;
    GLuint _VAOname = 0;
    GLuint _buffersVBO[2] = {0, 0};
    bool _dirty = false;
    ssize_t _totalQuads = 0;
    ssize_t _capacity = 0;
    Texture2D* _texture = nullptr;
    V3F_C4B_T2F_Quad* _quads = nullptr;
    bool _glObjectsMade = false;
};

} // namespace e2d
