/*
 * Keeps a list of sprites and an array of quads in step: for sprites added through addChild, the
 * one at position i of _descendants has atlas index i and its vertices in quad i. Adding appends
 * quads at the end and only marks the order as dirty. The next visit sorts the children and swaps
 * quads into drawing order, then draw lets dirty sprites rewrite their quads and queues one
 * command for the whole atlas. Sprites point back at this node, so the removal paths clear that
 * pointer while the sprites still exist. The index operations at the end let subclasses choose
 * positions themselves.
 */
#include "2d/sprites/SpriteBatchNode.h"

#include "2d/core/Director.h"
#include "2d/core/ModelViewStack.h"
#include "2d/core/TextureCache.h"
#include "2d/sprites/Sprite.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "renderer/GLProgramState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

namespace e2d {

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, ssize_t capacity)
{
    return initAutoreleased(new SpriteBatchNode(),
                            [&](SpriteBatchNode* made) { return made->initWithTexture(texture, capacity); });
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& fileImage, ssize_t capacity)
{
    return initAutoreleased(new SpriteBatchNode(),
                            [&](SpriteBatchNode* made) { return made->initWithFile(fileImage, capacity); });
}

SpriteBatchNode::~SpriteBatchNode()
{
    // The sprites are released with the children; they must not keep
    // writing into an atlas that is gone.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    // The atlas is null here when initialisation failed or setTextureAtlas was given null.
    if (_textureAtlas)
        _textureAtlas->release();
}

bool SpriteBatchNode::initWithTexture(Texture2D* texture, ssize_t capacity)
{
    if (!texture) {
        log("SpriteBatchNode::initWithTexture refused: null texture");
        return false;
    }
    // Zero and negative capacities are not errors: both become kDefaultCapacity, which is how
    // init() asks for the default size.
    if (capacity < 1)
        capacity = kDefaultCapacity;
    _blendFunc = texture->hasPremultipliedAlpha() ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    auto* atlas = new TextureAtlas();
    if (!atlas->initWithTexture(texture, capacity)) {
        atlas->release();
        return false;
    }
    // The old atlas is let go only once the new one is initialised, so a failed second
    // initialisation leaves the node with the atlas it had.
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = atlas;
    // Must follow the assignment above, because it reads the texture through _textureAtlas.
    applyTextureBlend();
    _children.reserve(capacity);
    _descendants.reserve(static_cast<std::size_t>(capacity));
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor", texture));
    return true;
}

bool SpriteBatchNode::initWithFile(const std::string& fileImage, ssize_t capacity)
{
    if (fileImage.empty()) {
        log("SpriteBatchNode::initWithFile refused: empty file name");
        return false;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(fileImage);
    if (!texture) {
        log("SpriteBatchNode::initWithFile refused: cannot load '%s'", fileImage.c_str());
        return false;
    }
    return initWithTexture(texture, capacity);
}

bool SpriteBatchNode::init()
{
    auto* texture = new Texture2D();
    // Autoreleased at once, so this function keeps no reference of its own, whether or not the
    // initialisation below succeeds.
    texture->autorelease();
    return initWithTexture(texture, 0);
}

Texture2D* SpriteBatchNode::getTexture() const
{
    return _textureAtlas ? _textureAtlas->getTexture() : nullptr;
}

// Replaces any blend function chosen through setBlendFunc with the one that fits the new texture's
// alpha. The atlas is changed first because applyTextureBlend asks it for the texture. A null
// texture counts as not premultiplied.
void SpriteBatchNode::setTexture(Texture2D* texture)
{
    if (!_textureAtlas)
        return;
    _textureAtlas->setTexture(texture);
    applyTextureBlend();
}

// Takes a reference to the new atlas and drops the one held on the old. Null is accepted:
// getTexture then returns null, draw does nothing and acceptsSubtree refuses further sprites.
void SpriteBatchNode::setTextureAtlas(TextureAtlas* textureAtlas)
{
    if (textureAtlas == _textureAtlas)
        return;
    if (textureAtlas)
        textureAtlas->retain();
    if (_textureAtlas)
        _textureAtlas->release();
    _textureAtlas = textureAtlas;
}

// Keeps the blend function and the opacity mode in agreement: with premultiplied alpha the colour
// channels have to be scaled by opacity too, otherwise a fading sprite would stay too bright.
void SpriteBatchNode::applyTextureBlend()
{
    Texture2D* texture = getTexture();
    const bool premultiplied = texture && texture->hasPremultipliedAlpha();
    _blendFunc = premultiplied ? BlendFunc::ALPHA_PREMULTIPLIED : BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setOpacityModifyRGB(premultiplied);
}

std::string SpriteBatchNode::getDescription() const
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "<SpriteBatchNode | tag = %d>", _tag);
    return buffer;
}

// --- membership -------------------------------------------------------------------

bool SpriteBatchNode::acceptsSubtree(const Node* node, const char* operation) const
{
    const auto* sprite = dynamic_cast<const Sprite*>(node);
    if (!sprite) {
        log("%s refused: only sprites can be batched", operation);
        return false;
    }
    // Two texture objects of one GL name draw the same; anything else would
    // be drawn with the wrong image.
    Texture2D* own = getTexture();
    Texture2D* theirs = sprite->getTexture();
    // A missing texture on either side is a refusal as well, so a batch without an atlas accepts
    // nothing.
    if (!own || !theirs || (own != theirs && own->getName() != theirs->getName())) {
        log("%s refused: the sprite (tag %d) is not on the batch texture", operation, sprite->getTag());
        return false;
    }
    // The first refusal ends the walk, so one call logs at most one line, and the tag in it is
    // that of the offending descendant, not of the node passed in.
    for (const Node* child : sprite->getChildren())
        if (!acceptsSubtree(child, operation))
            return false;
    return true;
}

// Both checks run before anything is changed, so a refused child leaves the node tree and the
// atlas as they were. The cast to Sprite relies on acceptsSubtree having checked the class of the
// whole subtree.
void SpriteBatchNode::addChild(Node* child, int zOrder, int tag)
{
    if (refusesChild(child, "SpriteBatchNode::addChild") || !acceptsSubtree(child, "SpriteBatchNode::addChild"))
        return;
    Node::addChild(child, zOrder, tag);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::addChild(Node* child, int zOrder, const std::string& name)
{
    if (refusesChild(child, "SpriteBatchNode::addChild") || !acceptsSubtree(child, "SpriteBatchNode::addChild"))
        return;
    Node::addChild(child, zOrder, name);
    appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::appendChild(Sprite* sprite)
{
    if (!sprite || !_textureAtlas)
        return;
    _reorderChildDirty = true;
    // The batch node is set before the dirty mark, because setDirty reports to the batch only when
    // the sprite already has one.
    sprite->setBatchNode(this);
    sprite->setDirty(true);
    // Growth happens only when the atlas is exactly full. If it fails, the sprite is detached from
    // the batch again and its own children are not appended.
    if (_textureAtlas->getTotalQuads() == _textureAtlas->getCapacity() && !increaseAtlasCapacity()) {
        log("SpriteBatchNode::appendChild refused: the atlas cannot grow beyond %zd quads",
            static_cast<ssize_t>(_textureAtlas->getCapacity()));
        sprite->setBatchNode(nullptr);
        return;
    }
    _descendants.push_back(sprite);
    // The new sprite goes last in both the list and the atlas, whatever its z order;
    // sortAllChildren moves it later. With five sprites present it gets index 5, and its first
    // child gets 6.
    const ssize_t index = static_cast<ssize_t>(_descendants.size()) - 1;
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    for (Node* child : sprite->getChildren())
        appendChild(static_cast<Sprite*>(child));
}

void SpriteBatchNode::removeSpriteFromAtlas(Sprite* sprite)
{
    if (!sprite || !_textureAtlas)
        return;
    // Read before setBatchNode(nullptr), which resets the sprite's index to -1.
    const ssize_t index = sprite->getAtlasIndex();
    auto it = std::find(_descendants.begin(), _descendants.end(), sprite);
    if (index >= 0 && index < _textureAtlas->getTotalQuads())
        _textureAtlas->removeQuadAtIndex(index);
    sprite->setBatchNode(nullptr);
    if (it != _descendants.end()) {
        // Closes the gap in the numbering: when index 2 of five leaves, the sprites at 3 and 4
        // become 2 and 3. Without this they would write their vertices into a neighbour's quad.
        for (auto later = it + 1; later != _descendants.end(); ++later)
            (*later)->setAtlasIndex((*later)->getAtlasIndex() - 1);
        _descendants.erase(it);
    }
    // Each descendant leaves with its own lookup. Its index is already correct at this point,
    // since the loop above has shifted it if it came later in the list.
    for (Node* child : sprite->getChildren())
        if (auto* childSprite = dynamic_cast<Sprite*>(child))
            removeSpriteFromAtlas(childSprite);
}

void SpriteBatchNode::removeChild(Node* child, bool cleanup)
{
    if (!child || child->getParent() != this)
        return;
    // The atlas goes first, because the removal reads the sprite's index and children, and
    // Node::removeChild may drop the last reference to it.
    removeSpriteFromAtlas(static_cast<Sprite*>(child));
    Node::removeChild(child, cleanup);
}

void SpriteBatchNode::removeChildAtIndex(ssize_t index, bool doCleanup)
{
    if (index < 0 || static_cast<std::size_t>(index) >= _children.size()) {
        log("SpriteBatchNode::removeChildAtIndex refused: index %zd is outside %zu children", index, _children.size());
        return;
    }
    removeChild(_children.at(static_cast<std::size_t>(index)), doCleanup);
}

void SpriteBatchNode::removeAllChildrenWithCleanup(bool cleanup)
{
    // Done while the children still hold the sprites: _descendants stores plain pointers, which
    // may dangle after the call to Node below.
    for (Sprite* sprite : _descendants)
        sprite->setBatchNode(nullptr);
    Node::removeAllChildrenWithCleanup(cleanup);
    _descendants.clear();
    if (_textureAtlas)
        _textureAtlas->removeAllQuads();
}

bool SpriteBatchNode::increaseAtlasCapacity()
{
    // Growth by a third overshoots the quads 16-bit indices reach long
    // before memory runs short: the last step stops at that limit.
    const ssize_t capacity = _textureAtlas->getCapacity();
    // Callers check for an atlas first; this function uses _textureAtlas without testing it.
    if (capacity >= TextureAtlas::kMaxCapacity)
        return false;
    // The added 4 makes even the smallest atlas grow: 0 becomes 1, 1 becomes 2, and the default 29
    // becomes 120 / 3 = 40.
    return _textureAtlas->resizeCapacity(std::min((capacity * 4 + 4) / 3, TextureAtlas::kMaxCapacity));
}

// Only ever grows: a request at or below the present capacity is ignored, and one above the limit
// is cut down to it.
void SpriteBatchNode::reserveCapacity(ssize_t newCapacity)
{
    newCapacity = std::min(newCapacity, TextureAtlas::kMaxCapacity);
    if (_textureAtlas && newCapacity > _textureAtlas->getCapacity())
        _textureAtlas->resizeCapacity(newCapacity);
}

bool SpriteBatchNode::makeRoomForQuadAt(ssize_t index)
{
    if (!_textureAtlas || index < 0)
        return false;
    // Needs both a capacity beyond the index and one free quad. For index 50 in an atlas of 29 the
    // steps are 29, 40, 54. Growth already made is kept when a later step fails.
    while (index >= _textureAtlas->getCapacity() || _textureAtlas->getCapacity() == _textureAtlas->getTotalQuads())
        if (!increaseAtlasCapacity())
            return false;
    return true;
}

// --- order --------------------------------------------------------------------------

void SpriteBatchNode::reorderChild(Node* child, int zOrder)
{
    if (!child || zOrder == child->getLocalZOrder())
        return;
    Node::reorderChild(child, zOrder);
}

void SpriteBatchNode::sortAllChildren()
{
    if (!_reorderChildDirty)
        return;
    // Stable, so children with equal sort keys keep their present relative order and do not
    // flicker between frames.
    std::stable_sort(_children.begin(), _children.end(),
                     [](const Node* a, const Node* b) { return a->getZOrderSortKey() < b->getZOrderSortKey(); });
    // Deeper levels are sorted before any renumbering, because renumberSubtree takes the stored
    // order of children as the drawing order.
    for (Node* child : _children)
        child->sortAllChildren();
    ssize_t index = 0;
    for (Node* child : _children)
        renumberSubtree(static_cast<Sprite*>(child), index);
    _reorderChildDirty = false;
}

// Gives the sprite the next index and trades places with whoever holds it. A sprite at 4 that is
// due at 1 swaps with the one at 1, which waits at 4 for its own turn. Positions below the running
// index are final, so the swap does not disturb them.
void SpriteBatchNode::assignAtlasIndex(Sprite* sprite, ssize_t& index)
{
    const ssize_t old = sprite->getAtlasIndex();
    sprite->setAtlasIndex(index);
    if (old != index)
        swapAtlasEntries(old, index);
    ++index;
}

// Numbers a subtree in drawing order and needs children sorted by z. The sprite takes its index
// just before its first child with z of 0 or more: starting at 0 with children at -1, 0 and 2, the
// child at -1 gets 0, the sprite 1, the others 2 and 3.
void SpriteBatchNode::renumberSubtree(Sprite* sprite, ssize_t& index)
{
    const auto& children = sprite->getChildren();
    if (children.empty()) {
        assignAtlasIndex(sprite, index);
        return;
    }
    bool assigned = false;
    for (Node* child : children) {
        if (!assigned && child->getLocalZOrder() >= 0) {
            assignAtlasIndex(sprite, index);
            assigned = true;
        }
        renumberSubtree(static_cast<Sprite*>(child), index);
    }
    // All children have negative z, so the sprite is drawn after them and takes the last index.
    if (!assigned)
        assignAtlasIndex(sprite, index);
}

void SpriteBatchNode::swapAtlasEntries(ssize_t oldIndex, ssize_t newIndex)
{
    const auto count = static_cast<ssize_t>(_descendants.size());
    if (oldIndex < 0 || newIndex < 0 || oldIndex >= count || newIndex >= count)
        return;
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    std::swap(quads[oldIndex], quads[newIndex]);
    // Only the displaced sprite is updated here, as assignAtlasIndex has already set the other
    // one. It must happen before the list entries are swapped, while newIndex still names the
    // displaced sprite.
    _descendants[static_cast<std::size_t>(newIndex)]->setAtlasIndex(oldIndex);
    std::swap(_descendants[static_cast<std::size_t>(oldIndex)], _descendants[static_cast<std::size_t>(newIndex)]);
}

// --- drawing --------------------------------------------------------------------------

void SpriteBatchNode::visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags)
{
    if (!_visible)
        return;
    // Sorting precedes draw, so dirty sprites write their quads at their final indices. An
    // invisible node returns earlier and keeps its pending sort until it is shown.
    sortAllChildren();
    const std::uint32_t flags = processParentFlags(parentTransform, parentFlags);
    if (!isVisitableByVisitingCamera())
        return;
    ModelViewStack::pushAndLoad(_modelViewTransform);
    draw(renderer, _modelViewTransform, flags);
    ModelViewStack::pop();
}

void SpriteBatchNode::draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags)
{
    if (!_textureAtlas || _textureAtlas->getTotalQuads() == 0)
        return;
    if (_childrenToUpdate || _walkEveryDraw) {
        // Cleared first: a quad marked during the walk is rewritten next draw.
        _childrenToUpdate = false;
        // Most children have nothing to rewrite, so the walk's cost is
        // fetching the few cache lines of each child it reads (its class, its
        // dirty mark, its children). They are fetched a few children ahead,
        // so the fetches overlap.
        constexpr std::ptrdiff_t kAhead = 16;
        const auto end = _children.end();
        for (auto it = _children.begin(); it != end; ++it) {
            // Keeps the look-ahead inside the list: with 20 children only the first four
            // iterations prefetch.
            if (end - it > kAhead) {
                const auto* ahead = static_cast<const Sprite*>(*(it + kAhead));
                __builtin_prefetch(ahead);
                __builtin_prefetch(&ahead->_dirty);
                __builtin_prefetch(&ahead->_children);
            }
            (*it)->updateTransform();
        }
    }
    // The renderer is given the address of a member, not of a local, so the command still exists
    // after this call returns.
    _batchCommand.init(_globalZOrder, getGLProgram(), _blendFunc, _textureAtlas, transform, flags);
    renderer->addCommand(&_batchCommand);
}

void SpriteBatchNode::noteSpriteJoined(const Sprite* sprite)
{
    // The sprite may have been marked dirty before it had a batch node to tell, so joining alone
    // has to trigger a walk.
    _childrenToUpdate = true;
    // Compares the exact class, so any derived class counts. This class never clears the flag,
    // even after that sprite leaves.
    if (typeid(*sprite) != typeid(Sprite))
        _walkEveryDraw = true;
}

// --- index operations -------------------------------------------------------------------

void SpriteBatchNode::insertQuadFromSprite(Sprite* sprite, ssize_t index)
{
    if (!sprite || !_textureAtlas || index < 0)
        return;
    if (!makeRoomForQuadAt(index)) {
        log("SpriteBatchNode::insertQuadFromSprite refused: the atlas cannot hold index %zd", index);
        return;
    }
    // updateTransform below works only on a dirty sprite with a batch node, and it writes to the
    // sprite's stored index, so all three are set before it. The sprite is not entered in
    // _descendants.
    sprite->setBatchNode(this);
    sprite->setAtlasIndex(index);
    V3F_C4B_T2F_Quad quad = sprite->getQuad();
    _textureAtlas->insertQuad(&quad, index);
    sprite->setDirty(true);
    sprite->updateTransform();
}

// Uses z both as atlas index and as z order, and inserts no quad. The return value is this node
// even when the child is refused.
SpriteBatchNode* SpriteBatchNode::addSpriteWithoutQuad(Sprite* child, int z, int aTag)
{
    if (!child || refusesChild(child, "SpriteBatchNode::addSpriteWithoutQuad"))
        return this;
    noteSpriteJoined(child);
    child->setAtlasIndex(z);
    // Keeps _descendants ordered by atlas index: with 2, 5 and 9 present, a sprite for 5 goes in
    // front of the existing 5.
    auto it = std::find_if(_descendants.begin(), _descendants.end(),
                           [z](const Sprite* s) { return s->getAtlasIndex() >= z; });
    _descendants.insert(it, child);
    Node::addChild(child, z, aTag);
    // Cleared so that the next sortAllChildren does not renumber the indices chosen by the caller.
    _reorderChildDirty = false;
    return this;
}

// Renumbers a subtree and returns the next free index, moving neither quads nor list entries.
// Starting at 3 with children at z -1 and 1, the first child gets 3, the parent 4, the second
// child 5, and 6 is returned.
ssize_t SpriteBatchNode::rebuildIndexInOrder(Sprite* parent, ssize_t index)
{
    const auto& children = parent->getChildren();
    for (Node* child : children)
        if (child->getLocalZOrder() < 0)
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                index = rebuildIndexInOrder(sprite, index);
    if (static_cast<Node*>(parent) != this) {
        parent->setAtlasIndex(index);
        ++index;
    }
    for (Node* child : children)
        if (child->getLocalZOrder() >= 0)
            if (auto* sprite = dynamic_cast<Sprite*>(child))
                index = rebuildIndexInOrder(sprite, index);
    return index;
}

// Follows the last child down level by level and returns the index of the sprite where that stops,
// so it depends on children being stored in drawing order. A sprite without children answers with
// its own index.
ssize_t SpriteBatchNode::highestAtlasIndexInChild(Sprite* sprite)
{
    while (!sprite->getChildren().empty()) {
        auto* last = dynamic_cast<Sprite*>(sprite->getChildren().back());
        if (!last)
            break;
        sprite = last;
    }
    return sprite->getAtlasIndex();
}

ssize_t SpriteBatchNode::lowestAtlasIndexInChild(Sprite* sprite)
{
    while (!sprite->getChildren().empty()) {
        auto* first = dynamic_cast<Sprite*>(sprite->getChildren().front());
        if (!first)
            break;
        sprite = first;
    }
    return sprite->getAtlasIndex();
}

// Derives the index from the sprite before it, so the sprite must already stand at its sorted
// place among its siblings. Without a parent, or when it is not in the parent's list, the answer
// is 0.
ssize_t SpriteBatchNode::atlasIndexForChild(Sprite* sprite, int z)
{
    Node* parent = sprite->getParent();
    if (!parent)
        return 0;
    const auto& siblings = parent->getChildren();
    auto it = std::find(siblings.begin(), siblings.end(), sprite);
    if (it == siblings.end())
        return 0;
    const auto i = static_cast<std::size_t>(it - siblings.begin());
    auto* prev = i > 0 ? dynamic_cast<Sprite*>(siblings.at(i - 1)) : nullptr;
    if (parent == this)
        return i == 0 || !prev ? 0 : highestAtlasIndexInChild(prev) + 1;
    auto* parentSprite = static_cast<Sprite*>(parent);
    // A first child below zero takes over the parent's index, being drawn before it; otherwise it
    // follows directly. With the parent at 4 the results are 4 and 5.
    if (i == 0 || !prev)
        return z < 0 ? parentSprite->getAtlasIndex() : parentSprite->getAtlasIndex() + 1;
    // Siblings on the same side of the parent follow each other, so the whole subtree of the
    // previous one is skipped. When the sign changes from negative, the parent lies between them
    // and the sprite comes right after it.
    if ((prev->getLocalZOrder() < 0) == (z < 0))
        return highestAtlasIndexInChild(prev) + 1;
    return parentSprite->getAtlasIndex() + 1;
}

} // namespace e2d
