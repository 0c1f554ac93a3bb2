/*
 * Keeps an array of quads in client memory beside a matching index array, and draws a run of them
 * with a single indexed call. Initialisation allocates both arrays, fills the indices and then
 * creates the GL buffers from them, so a successful init has to come before any edit or draw. The
 * editing methods change the client array and the used count, and a draw uploads the used quads
 * first when _dirty is set. Changing the capacity reallocates both arrays and gives the same
 * buffer objects new storage. Slots from _totalQuads up to _capacity are allocated but not counted
 * as used.
 */
#include "renderer/TextureAtlas.h"

#include "base/GLCalls.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadIndices.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexTypes.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace e2d {

namespace {

constexpr size_t kQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Two triangles take six 16-bit indices, so one quad owns 12 bytes of the index buffer. Draws also
// use this to turn a start quad into a byte offset.
constexpr size_t kQuadIndexBytes = 6 * sizeof(unsigned short);

} // namespace

TextureAtlas* TextureAtlas::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    // The atlas joins the autorelease pool only after init succeeds. Until then nothing else holds
    // it, so a failed one is deleted directly, and callers get null.
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (atlas && atlas->initWithTexture(texture, capacity)) {
        atlas->autorelease();
        return atlas;
    }
    delete atlas;
    return nullptr;
}

TextureAtlas::~TextureAtlas()
{
    std::free(_quads);
    std::free(_indices);
    // Init can refuse before any GL object exists, so the names are deleted only if setupGLObjects
    // ran.
    if (_glObjectsMade) {
        glc::deleteBuffers(2, _buffersVBO);
        if (RenderEnvironment::supportsShareableVAO()) {
            glc::deleteVertexArrays(1, &_VAOname);
            GL::bindVAO(0);
        }
    }
    if (_texture)
        _texture->release();
}

bool TextureAtlas::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    // Refused before any member changes. At the limit of 16,384 quads the last one uses vertices
    // 65532 to 65535, the highest a 16-bit index can name.
    if (capacity < 0 || capacity > kMaxCapacity) {
        log("TextureAtlas: capacity %zd refused: 16-bit indices reach %zd quads", capacity, kMaxCapacity);
        return false;
    }
    _capacity = capacity;
    _totalQuads = 0;
    assignRetained(_texture, texture);

    // A capacity of zero still allocates one slot, because calloc may return null for a zero size
    // and that would be taken for a failed allocation.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(
        std::calloc(static_cast<size_t>(_capacity) ? static_cast<size_t>(_capacity) : 1, kQuadBytes));
    _indices = static_cast<unsigned short*>(
        std::calloc(static_cast<size_t>(_capacity) ? static_cast<size_t>(_capacity) : 1, kQuadIndexBytes));
    // Either allocation may have failed alone. Both pointers are freed and cleared, and the
    // texture reference is dropped and nulled, so the destructor does not release anything twice.
    if (!_quads || !_indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        if (_texture)
            _texture->release();
        _texture = nullptr;
        return false;
    }
    // The indices must be written before the GL objects are made, since setupGLObjects uploads
    // them with GL_STATIC_DRAW and draws do not upload them again.
    setupIndices();
    setupGLObjects();
    _dirty = true;
    return true;
}

void TextureAtlas::setupIndices()
{
    fillQuadIndices(_indices, static_cast<std::size_t>(std::max<ssize_t>(_capacity, 0)));
}

void TextureAtlas::setupGLObjects()
{
    _glObjectsMade = true;
    if (RenderEnvironment::supportsShareableVAO()) {
        glc::genVertexArrays(1, &_VAOname);
        GL::bindVAO(_VAOname);
        glc::genBuffers(2, _buffersVBO);
        // The vertex buffer has to be bound while the attributes are set up, because each
        // attribute pointer records the array buffer bound at that moment.
        glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_capacity)), _quads,
                        GL_DYNAMIC_DRAW);
        enableAndPointAttribsAtV3F_C4B_T2F();
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glc::bufferData(GL_ELEMENT_ARRAY_BUFFER,
                        static_cast<GLsizeiptr>(kQuadIndexBytes * static_cast<size_t>(_capacity)), _indices,
                        GL_STATIC_DRAW);
        // The vertex array is unbound before the index buffer. The element buffer binding belongs
        // to the bound vertex array, so the reverse order would leave _VAOname without its
        // indices.
        GL::bindVAO(0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glc::genBuffers(2, _buffersVBO);
        mapBuffers();
    }
}

// Gives both buffers fresh storage sized for _capacity and fills it from the client arrays. The
// buffer names stay the same, so attribute pointers recorded in the vertex array still refer to
// the right buffer after a resize.
void TextureAtlas::mapBuffers()
{
    // With no vertex array bound, the element buffer binds and unbinds below cannot alter the one
    // another object has recorded.
    GL::bindVAO(0);
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_capacity)), _quads,
                    GL_DYNAMIC_DRAW);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadIndexBytes * static_cast<size_t>(_capacity)),
                    _indices, GL_STATIC_DRAW);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool TextureAtlas::indexInRange(ssize_t index, const char* operation) const
{
    // The limit is the capacity, not the used count, so a slot past the last used quad passes.
    // Callers that need a tighter limit test it themselves.
    if (index >= 0 && index < _capacity)
        return true;
    log("TextureAtlas::%s: index %zd outside the capacity %zd", operation, index, _capacity);
    return false;
}

void TextureAtlas::updateQuad(V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    if (!quad || !indexInRange(index, "updateQuad"))
        return;
    // Writing past the used quads extends the count to include the slot: with 2 used, updating
    // index 5 makes the total 6, and slots 2 to 4 are counted with whatever they already hold.
    _totalQuads = std::max(_totalQuads, index + 1);
    _quads[index] = *quad;
    _dirty = true;
}

void TextureAtlas::insertQuad(V3F_C4B_T2F_Quad* quad, ssize_t index)
{
    if (!quad || !indexInRange(index, "insertQuad"))
        return;
    // An index equal to _totalQuads appends. A larger one is refused because it would leave a gap,
    // and a full atlas is refused because the shift below would push its last quad out of the
    // array.
    if (_totalQuads >= _capacity || index > _totalQuads) {
        log("TextureAtlas::insertQuad: no room at %zd (%zd of %zd quads used)", index, _totalQuads, _capacity);
        return;
    }
    // With 5 quads used and index 2, three quads move up to slots 3 to 5. The ranges overlap,
    // hence memmove.
    const ssize_t remaining = _totalQuads - index;
    if (remaining > 0)
        std::memmove(&_quads[index + 1], &_quads[index], kQuadBytes * static_cast<size_t>(remaining));
    _quads[index] = *quad;
    ++_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadAtIndex(ssize_t index)
{
    if (index < 0 || index >= _totalQuads) {
        log("TextureAtlas::removeQuadAtIndex: index %zd outside the %zd quads", index, _totalQuads);
        return;
    }
    // Closes the gap by moving the later quads down one, keeping their order. Removing the last
    // quad moves nothing and only lowers the count.
    const ssize_t remaining = _totalQuads - 1 - index;
    if (remaining > 0)
        std::memmove(&_quads[index], &_quads[index + 1], kQuadBytes * static_cast<size_t>(remaining));
    --_totalQuads;
    _dirty = true;
}

void TextureAtlas::removeQuadsAtIndex(ssize_t index, ssize_t amount)
{
    if (index < 0 || amount < 0 || index + amount > _totalQuads) {
        log("TextureAtlas::removeQuadsAtIndex: %zd quads at %zd outside the %zd quads", amount, index, _totalQuads);
        return;
    }
    // With 10 quads, removing 3 at index 2 moves the 5 quads from slot 5 down to slot 2 and leaves
    // 7 used.
    const ssize_t remaining = _totalQuads - (index + amount);
    if (remaining > 0)
        std::memmove(&_quads[index], &_quads[index + amount], kQuadBytes * static_cast<size_t>(remaining));
    _totalQuads -= amount;
    _dirty = true;
}

void TextureAtlas::increaseTotalQuadsWith(ssize_t amount)
{
    if (amount < 0 || _totalQuads + amount > _capacity) {
        log("TextureAtlas::increaseTotalQuadsWith: %zd more quads exceed the capacity %zd", amount, _capacity);
        return;
    }
    // Only the count grows; the newly counted slots keep what the client array holds there.
    _totalQuads += amount;
}

// Moves a run so that it starts at newIndex, and shifts the quads it passes over the other way, so
// none are lost. Both ranges are checked against the capacity, so unused slots may take part.
void TextureAtlas::moveQuadsFromIndex(ssize_t oldIndex, ssize_t amount, ssize_t newIndex)
{
    if (oldIndex == newIndex)
        return;
    if (amount <= 0 || oldIndex < 0 || newIndex < 0 || oldIndex + amount > _capacity || newIndex + amount > _capacity) {
        log("TextureAtlas::moveQuadsFromIndex: %zd quads from %zd to %zd outside the capacity %zd", amount, oldIndex,
            newIndex, _capacity);
        return;
    }
    // The run is copied aside because the shift overwrites its slots. Taking A B C D E and moving
    // 2 quads from 3 to 1 saves D E, shifts B C to slots 3 and 4, then writes D E at 1, giving A D
    // E B C.
    std::vector<V3F_C4B_T2F_Quad> run(_quads + oldIndex, _quads + oldIndex + amount);
    if (newIndex < oldIndex) {
        // Moving back: the quads in between shift forward to open the room.
        std::memmove(&_quads[newIndex + amount], &_quads[newIndex],
                     kQuadBytes * static_cast<size_t>(oldIndex - newIndex));
    } else {
        // Moving forward, the quads after the run close up into its old place: 2 quads from 1 to 3
        // turn A B C D E into A D E B C.
        std::memmove(&_quads[oldIndex], &_quads[oldIndex + amount],
                     kQuadBytes * static_cast<size_t>(newIndex - oldIndex));
    }
    std::memcpy(&_quads[newIndex], run.data(), kQuadBytes * static_cast<size_t>(amount));
    _dirty = true;
}

void TextureAtlas::moveQuadsFromIndex(ssize_t index, ssize_t newIndex)
{
    // The whole tail from index to the last used quad has to fit at its new place. With 10 used,
    // moving from 6 to 8 carries 4 quads into slots 8 to 11 and needs a capacity of at least 12.
    // The used count is not changed.
    if (index < 0 || newIndex < 0 || index > _totalQuads || newIndex + (_totalQuads - index) > _capacity) {
        log("TextureAtlas::moveQuadsFromIndex: quads from %zd to %zd outside the capacity %zd", index, newIndex,
            _capacity);
        return;
    }
    std::memmove(&_quads[newIndex], &_quads[index], kQuadBytes * static_cast<size_t>(_totalQuads - index));
}

void TextureAtlas::fillWithEmptyQuadsFromIndex(ssize_t index, ssize_t amount)
{
    if (index < 0 || amount < 0 || index + amount > _capacity) {
        log("TextureAtlas::fillWithEmptyQuadsFromIndex: %zd quads at %zd outside the capacity %zd", amount, index,
            _capacity);
        return;
    }
    // Zeroed quads have all corners at one point, so their triangles cover no area. The used count
    // stays as it was.
    std::memset(static_cast<void*>(&_quads[index]), 0, kQuadBytes * static_cast<size_t>(amount));
}

bool TextureAtlas::resizeCapacity(ssize_t newCapacity)
{
    if (newCapacity == _capacity)
        return true;
    if (newCapacity < 0 || newCapacity > kMaxCapacity) {
        log("TextureAtlas::resizeCapacity: capacity %zd refused: 16-bit indices reach %zd quads", newCapacity,
            kMaxCapacity);
        return false;
    }
    // The old capacity is kept to find which slots are new. Shrinking drops quads from the end:
    // with 10 used and a new capacity of 6, the first 6 remain.
    const ssize_t oldCapacity = _capacity;
    _totalQuads = std::min(_totalQuads, newCapacity);
    _capacity = newCapacity;

    const size_t count = static_cast<size_t>(newCapacity ? newCapacity : 1);
    auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::realloc(_quads, kQuadBytes * count));
    // Each successful realloc is stored at once, since the old block is then gone. A failed one
    // leaves the old block valid, so on failure both members can be freed exactly once.
    if (quads)
        _quads = quads;
    auto* indices = static_cast<unsigned short*>(std::realloc(_indices, kQuadIndexBytes * count));
    if (indices)
        _indices = indices;
    if (!quads || !indices) {
        std::free(_quads);
        std::free(_indices);
        _quads = nullptr;
        _indices = nullptr;
        // After a failed allocation the atlas is empty with a capacity of zero, so later index
        // operations and draws are refused by their range checks.
        _totalQuads = _capacity = 0;
        return false;
    }
    // realloc leaves added memory uninitialised. Growing from 4 to 8 clears quads 4 to 7 and
    // indices 24 to 47, and the indices are then filled in by setupIndices.
    if (newCapacity > oldCapacity) {
        std::memset(static_cast<void*>(&_quads[oldCapacity]), 0,
                    kQuadBytes * static_cast<size_t>(newCapacity - oldCapacity));
        std::memset(&_indices[oldCapacity * 6], 0, kQuadIndexBytes * static_cast<size_t>(newCapacity - oldCapacity));
    }
    setupIndices();
    mapBuffers();
    _dirty = true;
    return true;
}

void TextureAtlas::setTexture(Texture2D* texture)
{
    // The quads are not touched, so their texture coordinates now apply to the new texture.
    assignRetained(_texture, texture);
}

void TextureAtlas::drawQuads()
{
    drawNumberOfQuads(_totalQuads, 0);
}

void TextureAtlas::drawNumberOfQuads(ssize_t numberOfQuads, ssize_t start)
{
    // An empty draw returns before the texture is bound or anything is uploaded, so pending
    // changes stay marked for a later draw.
    if (numberOfQuads == 0)
        return;
    if (numberOfQuads < 0 || start < 0 || start + numberOfQuads > _capacity) {
        log("TextureAtlas::drawNumberOfQuads: %zd quads from %zd outside the capacity %zd", numberOfQuads, start,
            _capacity);
        return;
    }
    GL::bindTextureWithAlpha(_texture);

    // With an index buffer bound, GL reads this pointer argument as a byte offset into it.
    // Starting at quad 3 gives 36.
    const auto indexOffset = reinterpret_cast<const void*>(static_cast<uintptr_t>(start) * kQuadIndexBytes);
    if (RenderEnvironment::supportsShareableVAO() && RenderEnvironment::supportsMapBuffer()) {
        if (_dirty) {
            glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
            // Passing null data gives the buffer new storage, so the driver need not wait for
            // earlier draws that still read the old contents.
            glc::bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_capacity)),
                            nullptr, GL_DYNAMIC_DRAW);
            void* mapped = glc::mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES);
            if (mapped)
                std::memcpy(mapped, _quads, kQuadBytes * static_cast<size_t>(_totalQuads));
            glc::unmapBuffer(GL_ARRAY_BUFFER);
            glc::bindBuffer(GL_ARRAY_BUFFER, 0);
            _dirty = false;
        }
        GL::bindVAO(_VAOname);
        glc::drawElements(GL_TRIANGLES, static_cast<GLsizei>(numberOfQuads * 6), GL_UNSIGNED_SHORT, indexOffset);
        GL::bindVAO(0);
    } else {
        // Without both features the vertex buffer is bound and the attributes are set for each
        // draw. The buffer must be bound first, because the attribute pointers refer to it.
        glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_dirty) {
            // Overwrites only the used part of the storage, which mapBuffers or setupGLObjects
            // already sized for the whole capacity.
            glc::bufferSubData(GL_ARRAY_BUFFER, 0,
                               static_cast<GLsizeiptr>(kQuadBytes * static_cast<size_t>(_totalQuads)), _quads);
            _dirty = false;
        }
        useAttribsOfV3F_C4B_T2F();
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        glc::drawElements(GL_TRIANGLES, static_cast<GLsizei>(numberOfQuads * 6), GL_UNSIGNED_SHORT, indexOffset);
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
        glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    // The statistics are skipped when there is no renderer. Each quad counts as 6 vertices, the
    // number of indices drawn, not the 4 it stores.
    if (Renderer* renderer = RenderEnvironment::getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(numberOfQuads * 6);
    }
}

std::string TextureAtlas::getDescription() const
{
    char text[64];
    std::snprintf(text, sizeof(text), "<TextureAtlas | totalQuads = %d>", static_cast<int>(_totalQuads));
    return text;
}

} // namespace e2d
