/*
 * Turns simulated particles into textured quads for the renderer, either alone or as a block
 * inside a batch node's atlas. Alone, the system owns a quad array, an index array and the GL
 * buffers made from them; in a batch it gives these up and writes into the atlas through
 * writableQuads. updateParticleQuads writes corners and colours, postStep uploads the system's own
 * array and draw queues it. Texture coordinates are written separately, when the texture or the
 * arrays change. The arrays must exist and the indices be filled before createBuffers, which
 * uploads both.
 */
#include "2d/particles/ParticleSystemQuad.h"

#include "2d/core/Director.h"
#include "2d/particles/ParticleBatchNode.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/GLCalls.h"
#include "base/Log.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/QuadIndices.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"
#include "renderer/VertexTypes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace e2d {

namespace {

constexpr std::size_t kParticleQuadBytes = sizeof(V3F_C4B_T2F_Quad);
// Six indices draw a quad as two triangles over its four corners. An unsigned short ends at 65535,
// so such indices can reach 16384 quads.
constexpr std::size_t kParticleIndexBytes = 6 * sizeof(unsigned short);

// A colour channel in 0..1 as a byte, truncated; values outside the range
// (an overshooting change, a not-a-number) are pinned to the ends.
GLubyte particleChannelByte(float unit)
{
    // Written as a negated comparison so that a NaN, for which "greater than" is false, also lands
    // here and never reaches the cast, where it would be undefined.
    if (!(unit > 0.0f))
        return 0;
    if (unit >= 1.0f)
        return 255;
    // Truncates rather than rounds: 0.5 gives 127.5 and becomes 127.
    return static_cast<GLubyte>(unit * 255.0f);
}

} // namespace

// The create functions differ only in the init call they pass on. A failed allocation reaches
// initialised as a null pointer, because new is used with nothrow.
ParticleSystemQuad* ParticleSystemQuad::create()
{
    return initialised(new (std::nothrow) ParticleSystemQuad(),
                       [&](ParticleSystemQuad* system) { return system->init(); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const std::string& plistFile)
{
    return initialised(new (std::nothrow) ParticleSystemQuad(),
                       [&](ParticleSystemQuad* system) { return system->initWithFile(plistFile); });
}

ParticleSystemQuad* ParticleSystemQuad::create(const ValueMap& dictionary)
{
    return initialised(new (std::nothrow) ParticleSystemQuad(),
                       [&](ParticleSystemQuad* system) { return system->initWithDictionary(dictionary); });
}

ParticleSystemQuad* ParticleSystemQuad::createWithTotalParticles(int numberOfParticles)
{
    return initialised(new (std::nothrow) ParticleSystemQuad(),
                       [&](ParticleSystemQuad* system) { return system->initWithTotalParticles(numberOfParticles); });
}

ParticleSystemQuad::~ParticleSystemQuad()
{
    // A batched system has no arrays or buffers of its own left: setBatchNode released them when
    // it joined.
    if (!_batchNode) {
        freeQuads();
        deleteBuffers();
    }
}

std::string ParticleSystemQuad::getDescription() const
{
    // Large enough for the worst case: 49 fixed characters, two 32-bit numbers of up to 11
    // characters each and the terminator make 72.
    char text[96];
    std::snprintf(text, sizeof(text), "<ParticleSystemQuad | Tag = %d, Total Particles = %d>", _tag, _totalParticles);
    return text;
}

bool ParticleSystemQuad::initWithTotalParticles(int numberOfParticles)
{
    // The batch laid its blocks out by the current total.
    if (_batchNode && numberOfParticles != _totalParticles) {
        log("ParticleSystemQuad: %d total particles refused while the system is in a batch node of %d",
            numberOfParticles, _totalParticles);
        return false;
    }
    // The base class goes first because it sets _totalParticles, by which the arrays and buffers
    // below are sized.
    if (!ParticleSystem::initWithTotalParticles(numberOfParticles))
        return false;
    // A batched system writes into its batch, never into arrays of its own.
    if (!_batchNode) {
        if (!allocateQuads()) {
            log("ParticleSystemQuad: no memory for %d quads", numberOfParticles);
            return false;
        }
        fillQuadIndices();
        createBuffers();
    }
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor_noMVP"));
    return true;
}

// --- arrays and buffers -----------------------------------------------------------

bool ParticleSystemQuad::allocateQuads()
{
    // Drops the arrays of an earlier init, so a repeated one does not leak them.
    freeQuads();
    // At least one slot is requested even for zero particles, since calloc of zero may return null
    // and would then look like a lack of memory.
    const std::size_t slots = static_cast<std::size_t>(_totalParticles > 0 ? _totalParticles : 1);
    // Zeroed memory matters because the whole array is uploaded, including slots no particle has
    // used yet.
    _quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(slots, kParticleQuadBytes));
    _indices = static_cast<unsigned short*>(std::calloc(slots, kParticleIndexBytes));
    if (!_quads || !_indices) {
        // One of the two may have succeeded; releasing both keeps the rule that the arrays exist
        // together or not at all.
        freeQuads();
        return false;
    }
    return true;
}

// The null pointers tell draw, postStep and createBuffers that the system has no arrays of its
// own, and they make a second call harmless.
void ParticleSystemQuad::freeQuads()
{
    std::free(_quads);
    std::free(_indices);
    _quads = nullptr;
    _indices = nullptr;
}

void ParticleSystemQuad::fillQuadIndices()
{
    if (!_indices)
        return;
    // The namespace is spelled out to reach the free function; the bare name would find this
    // member first.
    e2d::fillQuadIndices(_indices, static_cast<std::size_t>(std::max(_totalParticles, 0)));
}

// Replaces any earlier buffers and fills the new ones from the arrays, so it has to run again
// whenever the arrays grow.
void ParticleSystemQuad::createBuffers()
{
    deleteBuffers();
    if (!_quads || !_indices)
        return;
    const auto quadBytes = static_cast<GLsizeiptr>(kParticleQuadBytes * static_cast<std::size_t>(_totalParticles));
    const auto indexBytes = static_cast<GLsizeiptr>(kParticleIndexBytes * static_cast<std::size_t>(_totalParticles));
    const bool withVAO = RenderEnvironment::supportsShareableVAO();
    if (withVAO) {
        GL::bindVAO(0);
        glc::genVertexArrays(1, &_VAOname);
        // While this vertex array is bound, it records the attribute pointers and the index buffer
        // binding made below.
        GL::bindVAO(_VAOname);
    }
    glc::genBuffers(2, _buffersVBO);
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glc::bufferData(GL_ARRAY_BUFFER, quadBytes, _quads, GL_DYNAMIC_DRAW);
    if (withVAO) {
        // The attribute pointers refer to the array buffer bound at this moment, so the quad
        // buffer must still be bound here.
        enableAndPointAttribsAtV3F_C4B_T2F();
    } else {
        glc::bindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    // Indices depend only on the slot number and are uploaded once, hence static; the quads are
    // rewritten by postStep, hence dynamic.
    glc::bufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, _indices, GL_STATIC_DRAW);
    // The vertex array must be unbound before the index buffer is. The index binding belongs to
    // its state, so the reverse order would take the index buffer out of it.
    if (withVAO)
        GL::bindVAO(0);
    glc::bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::deleteBuffers()
{
    if (_buffersVBO[0] || _buffersVBO[1])
        glc::deleteBuffers(2, _buffersVBO);
    // Zeroed names mean "no buffers", which postStep tests before it uploads.
    _buffersVBO[0] = _buffersVBO[1] = 0;
    if (_VAOname) {
        glc::deleteVertexArrays(1, &_VAOname);
        GL::bindVAO(0);
        _VAOname = 0;
    }
}

void ParticleSystemQuad::listenRendererRecreated()
{
    // The names died with the old context: forget them without deleting.
    _buffersVBO[0] = _buffersVBO[1] = 0;
    _VAOname = 0;
    // The arrays in main memory survive the loss of the context, so the new buffers can be filled
    // from them. A batched system has no buffers to restore.
    if (!_batchNode)
        createBuffers();
}

// Gives room for _totalParticles quads, or null when there are no arrays or the block does not
// fit: at index 90 with 20 particles the atlas needs a capacity of 110. Callers must test for null
// and then skip writing.
V3F_C4B_T2F_Quad* ParticleSystemQuad::writableQuads()
{
    if (_batchNode) {
        TextureAtlas* atlas = _batchNode->getTextureAtlas();
        if (!atlas || _atlasIndex < 0 || _atlasIndex + _totalParticles > atlas->getCapacity())
            return nullptr;
        return atlas->getQuads() + _atlasIndex;
    }
    return _quads;
}

// --- texture ----------------------------------------------------------------------

void ParticleSystemQuad::setTexture(Texture2D* texture)
{
    const Size size = texture ? texture->getContentSize() : Size::ZERO;
    setTextureWithRect(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystemQuad::setTextureWithRect(Texture2D* texture, const Rect& rect)
{
    // The base setter is skipped when both textures share a GL name; the system then keeps the
    // object it already holds. The coordinates are still rewritten, since the rectangle may
    // differ.
    if (!_texture || !texture || _texture->getName() != texture->getName())
        ParticleSystem::setTexture(texture);
    setQuadTexCoords(rect);
}

void ParticleSystemQuad::setDisplayFrame(SpriteFrame* spriteFrame)
{
    if (!spriteFrame) {
        log("ParticleSystemQuad::setDisplayFrame refused: null sprite frame");
        return;
    }
    setTextureWithRect(spriteFrame->getTexture(), spriteFrame->getRect());
}

// Converts a rectangle in points to texture coordinates. With a scale of 2 and a texture of 128 by
// 128 pixels, a 32 by 32 rectangle at (16, 0) becomes 64 by 64 pixels at (32, 0): left 0.25, right
// 0.75, top 0, bottom 0.5.
void ParticleSystemQuad::setQuadTexCoords(const Rect& pointRect)
{
    const float scale = Director::getInstance()->getContentScaleFactor();
    const Rect rect(pointRect.origin.x * scale, pointRect.origin.y * scale, pointRect.size.width * scale,
                    pointRect.size.height * scale);
    float wide = rect.size.width;
    float high = rect.size.height;
    if (_texture) {
        wide = static_cast<float>(_texture->getPixelsWide());
        high = static_cast<float>(_texture->getPixelsHigh());
    }
    // Guards the divisions below. A null texture with an empty rectangle ends here and leaves the
    // old coordinates in place.
    if (wide == 0.0f || high == 0.0f)
        return;
    const float left = rect.origin.x / wide;
    const float bottom = rect.origin.y / high + rect.size.height / high;
    const float right = left + rect.size.width / wide;
    const float top = rect.origin.y / high;

    V3F_C4B_T2F_Quad* quads = writableQuads();
    if (!quads)
        return;
    // Covers every slot, not just the live ones: the per-frame update never writes coordinates, so
    // a slot must have them before a particle first uses it.
    for (int i = 0; i < _totalParticles; ++i) {
        quads[i].bl.texCoords = Tex2F(left, bottom);
        quads[i].br.texCoords = Tex2F(right, bottom);
        quads[i].tl.texCoords = Tex2F(left, top);
        quads[i].tr.texCoords = Tex2F(right, top);
    }
}

// Used once setTotalParticles has swapped in zeroed arrays; it spans the whole texture.
void ParticleSystemQuad::refreshQuadTexCoords()
{
    if (!_texture)
        return;
    const Size size = _texture->getContentSize();
    setQuadTexCoords(Rect(0, 0, size.width, size.height));
}

// --- per frame ----------------------------------------------------------------------

void ParticleSystemQuad::updateParticleQuads()
{
    if (_particleCount <= 0)
        return;
    V3F_C4B_T2F_Quad* quads = writableQuads();
    if (!quads)
        return;
    // Keeps the writes inside the block that writableQuads vouched for.
    const int count = std::min(_particleCount, _totalParticles);

    Vec2 current;
    if (_positionType == PositionType::FREE)
        current = convertToWorldSpace(Vec2::ZERO);
    else if (_positionType == PositionType::RELATIVE)
        current = _position;
    // In a batch the corners share the batch's space, so the node's own position has to be added
    // here; alone, the transform given to draw places the system.
    const Vec2 offset = _batchNode ? _position : Vec2::ZERO;

    const ParticleData& p = _particleData;
    Mat4 worldToNode;
    Vec3 currentInNode;
    if (_positionType == PositionType::FREE) {
        // Taken once for all particles, as inverting the node's transform inside the loop would
        // repeat the same work.
        worldToNode = getWorldToNodeTransform();
        worldToNode.transformPoint(Vec3(current.x, current.y, 0.0f), &currentInNode);
    }

    for (int i = 0; i < count; ++i) {
        float x = p.posx[i];
        float y = p.posy[i];
        if (_positionType == PositionType::FREE) {
            Vec3 startInNode;
            worldToNode.transformPoint(Vec3(p.startPosX[i], p.startPosY[i], 0.0f), &startInNode);
            // Subtracts the emitter's movement since the particle's birth. Both points are first
            // brought into node space, so the node's rotation and scale are accounted for.
            x -= currentInNode.x - startInNode.x;
            y -= currentInNode.y - startInNode.y;
        } else if (_positionType == PositionType::RELATIVE) {
            // Cancels the node's movement since birth: for a particle at x 5, born with the node
            // at 100 and drawn with it at 130, this gives -25, and -25 + 130 is again 105.
            x -= current.x - p.startPosX[i];
            y -= current.y - p.startPosY[i];
        }
        x += offset.x;
        y += offset.y;

        const float half = p.size[i] * 0.5f;
        // Degrees to radians, negated so that a positive rotation turns clockwise with y pointing
        // up.
        const float r = -p.rotation[i] * 0.017453292f;
        const float cr = std::cos(r);
        const float sr = std::sin(r);
        const float x1 = -half;
        const float y1 = -half;
        const float x2 = half;
        const float y2 = half;
        V3F_C4B_T2F_Quad& quad = quads[i];
        // Each corner is turned around the quad's centre and then moved to (x, y). With half 1 and
        // a rotation of 90, cr is 0 and sr is -1, so the bottom left corner (-1, -1) goes to (-1,
        // 1).
        quad.bl.vertices.x = x1 * cr - y1 * sr + x;
        quad.bl.vertices.y = x1 * sr + y1 * cr + y;
        quad.br.vertices.x = x2 * cr - y1 * sr + x;
        quad.br.vertices.y = x2 * sr + y1 * cr + y;
        quad.tr.vertices.x = x2 * cr - y2 * sr + x;
        quad.tr.vertices.y = x2 * sr + y2 * cr + y;
        quad.tl.vertices.x = x1 * cr - y2 * sr + x;
        quad.tl.vertices.y = x1 * sr + y2 * cr + y;

        Color4B color;
        const float alpha = p.colorA[i];
        // With premultiplied colour the product is formed before the conversion to a byte, so it
        // is pinned and truncated only once: red 1.0 at alpha 0.5 is stored as 127.
        if (_opacityModifyRGB) {
            color = Color4B(particleChannelByte(p.colorR[i] * alpha), particleChannelByte(p.colorG[i] * alpha),
                            particleChannelByte(p.colorB[i] * alpha), particleChannelByte(alpha));
        } else {
            color = Color4B(particleChannelByte(p.colorR[i]), particleChannelByte(p.colorG[i]),
                            particleChannelByte(p.colorB[i]), particleChannelByte(alpha));
        }
        quad.bl.colors = color;
        quad.br.colors = color;
        quad.tl.colors = color;
        quad.tr.colors = color;
    }
}

void ParticleSystemQuad::postStep()
{
    if (!_buffersVBO[0] || !_quads)
        return;
    glc::bindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    // This call writes into existing storage and cannot enlarge it, so larger arrays must go
    // through createBuffers first.
    glc::bufferSubData(GL_ARRAY_BUFFER, 0,
                       static_cast<GLsizeiptr>(kParticleQuadBytes * static_cast<std::size_t>(_totalParticles)), _quads);
    glc::bindBuffer(GL_ARRAY_BUFFER, 0);
}

void ParticleSystemQuad::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    // A batched system has no _quads and therefore queues nothing itself.
    if (_particleCount <= 0 || !_quads || !renderer)
        return;
    _quadCommand.init(_globalZOrder, _texture, getGLProgramState(), _blendFunc, _quads,
                      std::min(_particleCount, _totalParticles), transform, flags);
    // The renderer receives the address of a member, which stays valid after draw returns; a local
    // command would not.
    renderer->addCommand(&_quadCommand);
}

// --- totals and batching -------------------------------------------------------------

void ParticleSystemQuad::setTotalParticles(int count)
{
    if (count < 0 || count > kMaxTotalParticles) {
        log("ParticleSystemQuad::setTotalParticles: %d refused: the count must lie in 0..%d", count,
            kMaxTotalParticles);
        return;
    }
    // The batch laid its blocks out by the old total.
    if (_batchNode && count != _totalParticles) {
        log("ParticleSystemQuad::setTotalParticles: %d refused while the system is in a batch node", count);
        return;
    }
    // Only growth beyond the allocated size needs new memory. With 100 allocated, going to 40 and
    // then to 80 just changes the total.
    if (count > _allocatedParticles) {
        const int previous = _allocatedParticles;
        _particleData.release();
        if (!_particleData.init(count)) {
            log("ParticleSystemQuad::setTotalParticles: no memory for %d particles", count);
            // Keep a consistent system: the old size, emptied.
            _particleCount = 0;
            if (!_particleData.init(previous))
                _allocatedParticles = _totalParticles = 0;
            return;
        }
        // The new arrays stay in locals until both exist. On failure whichever one was obtained is
        // freed, and the old quads remain in use with the old total.
        auto* quads = static_cast<V3F_C4B_T2F_Quad*>(std::calloc(static_cast<std::size_t>(count), kParticleQuadBytes));
        auto* indices = static_cast<unsigned short*>(std::calloc(static_cast<std::size_t>(count), kParticleIndexBytes));
        if (!quads || !indices) {
            log("ParticleSystemQuad::setTotalParticles: no memory for %d quads", count);
            std::free(quads);
            std::free(indices);
            _particleCount = 0;
            return;
        }
        freeQuads();
        _quads = quads;
        _indices = indices;
        _allocatedParticles = count;
        _totalParticles = count;
        if (_batchNode) {
            for (int i = 0; i < _totalParticles; ++i)
                _particleData.atlasIndex[i] = static_cast<unsigned int>(i);
        }
        fillQuadIndices();
        createBuffers();
        // The fresh arrays hold zero coordinates. These are written after the buffers were made,
        // so they reach GL with the next postStep.
        refreshQuadTexCoords();
    } else {
        _totalParticles = count;
    }
    // After a reduction the live count may exceed the new total; the rate is then derived from
    // that total so that one lifespan again fills it.
    _particleCount = std::min(_particleCount, _totalParticles);
    _emissionRate = static_cast<float>(_totalParticles) / _life;
    resetSystem();
}

void ParticleSystemQuad::setBatchNode(ParticleBatchNode* batchNode)
{
    if (_batchNode == batchNode)
        return;
    // Remembered because the base call replaces _batchNode, and its texture is still needed when
    // the system leaves the batch.
    ParticleBatchNode* old = _batchNode;
    ParticleSystem::setBatchNode(batchNode);
    if (batchNode && !old) {
        // Runs after the base call, so writableQuads now points into the new batch's atlas. The
        // copy carries the texture coordinates over, which the per-frame update would not write,
        // and must precede freeing the arrays.
        V3F_C4B_T2F_Quad* block = writableQuads();
        if (block && _quads)
            std::memcpy(static_cast<void*>(block), _quads,
                        kParticleQuadBytes * static_cast<std::size_t>(_totalParticles));
        freeQuads();
        deleteBuffers();
    } else if (!batchNode) {
        // Leaving a batch rebuilds the system's own storage. The texture is set between allocation
        // and createBuffers, so the coordinates are already part of the first upload.
        allocateQuads();
        fillQuadIndices();
        setTexture(old ? old->getTexture() : nullptr);
        createBuffers();
    }
}

bool ParticleSystemQuad::initWithPreset(int numberOfParticles, const ParticlePreset& preset)
{
    if (!ParticleSystemQuad::initWithTotalParticles(numberOfParticles))
        return false;
    // Applied last, and only once the init has succeeded, so the preset's values are not
    // overwritten by it.
    applyPreset(preset);
    return true;
}

} // namespace e2d
