/*
 * Keeps many particle systems in one texture atlas and hands the renderer a single command for all
 * of them. Adding a child puts it in the z-ordered child list, opens a block for it in the atlas
 * and then ties the system to this batch; removing and reordering move the quads along with the
 * list. The list and the blocks must stay in the same order, since updateAllAtlasIndexes works out
 * every block's start from the list alone. visit draws the atlas and does not visit the children.
 */
#include "2d/particles/ParticleBatchNode.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/particles/ParticleSystemQuad.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLProgramState.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <new>

namespace e2d {

ParticleBatchNode* ParticleBatchNode::createWithTexture(Texture2D* texture, int capacity)
{
    return initAutoreleased(new (std::nothrow) ParticleBatchNode(),
                            [&](ParticleBatchNode* made) { return made->initWithTexture(texture, capacity); });
}

ParticleBatchNode* ParticleBatchNode::create(const std::string& fileImage, int capacity)
{
    return initAutoreleased(new (std::nothrow) ParticleBatchNode(),
                            [&](ParticleBatchNode* made) { return made->initWithFile(fileImage, capacity); });
}

ParticleBatchNode::~ParticleBatchNode()
{
    // A child someone else still holds must not keep a pointer to this batch.
    for (Node* child : _children)
        if (child->getReferenceCount() > 1)
            static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    if (_textureAtlas)
        _textureAtlas->release();
}

bool ParticleBatchNode::initWithTexture(Texture2D* texture, int capacity)
{
    // Checked before any change; the lower bound also keeps the cast to size_t below from turning
    // a negative value into a huge one.
    if (capacity < 0 || capacity > TextureAtlas::kMaxCapacity) {
        log("ParticleBatchNode: capacity %d refused: it must lie in 0..%zd", capacity, TextureAtlas::kMaxCapacity);
        return false;
    }
    auto* atlas = new (std::nothrow) TextureAtlas();
    if (!atlas)
        return false;
    atlas->initWithTexture(texture, capacity);
    // A repeated init drops the earlier atlas. The new one is kept on the reference it was created
    // with, so there is no retain.
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = atlas;
    _children.reserve(static_cast<std::size_t>(capacity));
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool ParticleBatchNode::initWithFile(const std::string& fileImage, int capacity)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(fileImage) : nullptr;
    return initWithTexture(texture, capacity);
}

void ParticleBatchNode::setTextureAtlas(TextureAtlas* atlas)
{
    if (atlas == _textureAtlas)
        return;
    if (atlas)
        atlas->retain();
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = atlas;
}

// --- children -------------------------------------------------------------------------

void ParticleBatchNode::addChild(Node* child)
{
    addChild(child, child ? child->getLocalZOrder() : 0);
}

void ParticleBatchNode::addChild(Node* child, int localZOrder)
{
    addChild(child, localZOrder, child ? child->getTag() : INVALID_TAG);
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, int tag)
{
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (child && !system) {
        log("ParticleBatchNode::addChild refused: the child (tag %d) is not a particle system with quads",
            child->getTag());
        return;
    }
    addChildByTagOrName(system, localZOrder, tag, std::string(), true);
}

void ParticleBatchNode::addChild(Node* child, int localZOrder, const std::string& name)
{
    auto* system = dynamic_cast<ParticleSystemQuad*>(child);
    if (child && !system) {
        log("ParticleBatchNode::addChild refused: the child '%s' is not a particle system with quads", name.c_str());
        return;
    }
    addChildByTagOrName(system, localZOrder, INVALID_TAG, name, false);
}

// Common end of the addChild overloads; setTag says whether the tag or the name is written. The
// refusals come before the first change, so a refused child leaves the list, the atlas and the
// blend function as they were.
void ParticleBatchNode::addChildByTagOrName(ParticleSystem* child, int localZOrder, int tag, const std::string& name,
                                            bool setTag)
{
    if (refusesChild(child, "ParticleBatchNode::addChild"))
        return;
    if (!_textureAtlas) {
        log("ParticleBatchNode::addChild refused: the batch has no atlas");
        return;
    }
    if (_textureAtlas->getTotalQuads() + child->getTotalParticles() > TextureAtlas::kMaxCapacity) {
        log("ParticleBatchNode::addChild refused: %d more quads would pass the atlas limit of %zd",
            child->getTotalParticles(), TextureAtlas::kMaxCapacity);
        return;
    }
    // One command means one blend function for the whole batch: the first child's is taken, also
    // in place of one set earlier.
    if (_children.empty())
        setBlendFunc(child->getBlendFunc());

    std::size_t pos = 0;
    // Equal z orders are passed over, so the newcomer lands behind its equals: z 1 into 0, 1, 1, 2
    // gives position 3.
    while (pos < _children.size() && _children.at(pos)->getLocalZOrder() <= localZOrder)
        ++pos;
    if (_children.capacity() < 4)
        _children.reserve(4);
    _children.insert(pos, child);
    if (setTag)
        child->setTag(tag);
    else
        child->setName(name);
    child->_setLocalZOrder(localZOrder);
    child->updateOrderOfArrival();
    child->setParent(this);
    if (_running) {
        child->onEnter();
        child->onEnterTransitionDidFinish();
    }

    // The block starts where the previous child's ends: after a system at 100 with 50 particles it
    // is 150. The first child starts at 0.
    int atlasIndex = 0;
    if (pos > 0) {
        auto* previous = static_cast<ParticleSystem*>(_children.at(pos - 1));
        atlasIndex = previous->getAtlasIndex() + previous->getTotalParticles();
    }
    insertChild(child, atlasIndex);
    child->setBatchNode(this);
}

bool ParticleBatchNode::insertChild(ParticleSystem* system, int index)
{
    const ssize_t total = system->getTotalParticles();
    system->setAtlasIndex(index);
    const ssize_t needed = _textureAtlas->getTotalQuads() + total;
    // With 450 quads in a capacity of 500, a system of 100 needs 550: the atlas grows to 550 and
    // the quads from 450 on, which are new or unused, are blanked.
    if (needed > _textureAtlas->getCapacity()) {
        if (!_textureAtlas->resizeCapacity(needed)) {
            log("ParticleBatchNode: the atlas cannot grow to %zd quads", needed);
            return false;
        }
        _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getCapacity() - total, total);
    }
    if (index + total != _textureAtlas->getTotalQuads())
        _textureAtlas->moveQuadsFromIndex(index, index + total);
    _textureAtlas->increaseTotalQuadsWith(total);
    updateAllAtlasIndexes();
    return true;
}

// Only the numbers change here; the caller has to move the quads. Sizes 10, 20 and 30 give the
// starts 0, 10 and 30.
void ParticleBatchNode::updateAllAtlasIndexes()
{
    int index = 0;
    for (Node* node : _children) {
        auto* system = static_cast<ParticleSystem*>(node);
        system->setAtlasIndex(index);
        index += system->getTotalParticles();
    }
}

void ParticleBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this)
        return;
    auto* system = static_cast<ParticleSystem*>(child);
    // Read before the child leaves the list, as Node::removeChild may drop the last reference to
    // it.
    const int total = system->getTotalParticles();
    _textureAtlas->removeQuadsAtIndex(system->getAtlasIndex(), total);
    // The total has shrunk by now: taking 100 out of 300 leaves 200, and the 100 slots freed from
    // 200 on are blanked.
    _textureAtlas->fillWithEmptyQuadsFromIndex(_textureAtlas->getTotalQuads(), total);
    system->setBatchNode(nullptr);
    Node::removeChild(child, cleanup);
    updateAllAtlasIndexes();
}

void ParticleBatchNode::removeChildAtIndex(int index, bool cleanup)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _children.size()) {
        log("ParticleBatchNode::removeChildAtIndex: index %d outside the %zu children", index, _children.size());
        return;
    }
    removeChild(_children.at(static_cast<std::size_t>(index)), cleanup);
}

void ParticleBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    for (Node* child : _children)
        static_cast<ParticleSystem*>(child)->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

void ParticleBatchNode::reorderChild(Node* child, int localZOrder)
{
    if (!child || child->getParent() != this) {
        log("ParticleBatchNode::reorderChild refused: the node is not a child of this batch");
        return;
    }
    const std::size_t oldIndex = static_cast<std::size_t>(_children.getIndex(child));
    // Node::setLocalZOrder writes the z order before it calls here, so an
    // equal z order means nothing to do only while the child sits in order.
    if (child->getLocalZOrder() == localZOrder) {
        // Equal neighbours count as in order, so setting the same z order again does not move the
        // child behind its equals.
        const bool afterPrevious = oldIndex == 0 || _children.at(oldIndex - 1)->getLocalZOrder() <= localZOrder;
        const bool beforeNext =
            oldIndex + 1 >= _children.size() || _children.at(oldIndex + 1)->getLocalZOrder() >= localZOrder;
        if (afterPrevious && beforeNext)
            return;
    }
    // The new place among the other children: after every one whose z order
    // is not greater.
    std::size_t newIndex = 0;
    // The child itself is left out, so newIndex is already the position after the erase below:
    // moving the first of z 1, 2, 3 to z 5 gives 2.
    for (std::size_t i = 0; i < _children.size(); ++i) {
        Node* node = _children.at(i);
        if (node == child)
            continue;
        if (node->getLocalZOrder() > localZOrder)
            break;
        ++newIndex;
    }
    if (oldIndex != newIndex) {
        auto* system = static_cast<ParticleSystem*>(child);
        // The list's reference goes with the erase; this one keeps the child alive until it is
        // inserted again.
        child->retain();
        _children.erase(oldIndex);
        _children.insert(newIndex, child);
        child->release();
        // The old start must be saved before the renumbering. With sizes 10, 20 and 30, moving the
        // first child to the end takes its 10 quads from 0 to 50.
        const int oldAtlasIndex = system->getAtlasIndex();
        updateAllAtlasIndexes();
        if (system->getTotalParticles() > 0)
            _textureAtlas->moveQuadsFromIndex(oldAtlasIndex, system->getTotalParticles(), system->getAtlasIndex());
        system->updateWithNoTime();
    }
    child->_setLocalZOrder(localZOrder);
    child->updateOrderOfArrival();
}

void ParticleBatchNode::disableParticle(int particleIndex)
{
    // The index counts quads of the whole atlas, not of one system, and is checked against the
    // capacity, so slots past the drawn total are allowed.
    if (!_textureAtlas || particleIndex < 0 || particleIndex >= _textureAtlas->getCapacity())
        return;
    V3F_C4B_T2F_Quad& quad = _textureAtlas->getQuads()[particleIndex];
    quad.br.vertices.x = quad.br.vertices.y = 0.0f;
    quad.tr.vertices.x = quad.tr.vertices.y = 0.0f;
    quad.tl.vertices.x = quad.tl.vertices.y = 0.0f;
    quad.bl.vertices.x = quad.bl.vertices.y = 0.0f;
}

// --- drawing ------------------------------------------------------------------------

void ParticleBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0 || !renderer)
        return;
    // The renderer is given the address of this member, so the batch must outlive the use of the
    // command.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

void ParticleBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    // The children are drawn through the atlas only.
    draw(renderer, _modelViewTransform, flags);
}

Texture2D* ParticleBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

void ParticleBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    // Colours not yet multiplied by alpha need a blend function that does it. Only the
    // premultiplied one is replaced; another stays as set.
    if (texture && !texture->hasPremultipliedAlpha() && _blendFunc == BlendFunc::ALPHA_PREMULTIPLIED)
        _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
}

} // namespace e2d
