#pragma once
// Draws every sprite below it that shares its texture with one batch
// command. It owns a TextureAtlas with one quad per descendant sprite, kept
// in drawing order (a parent before or after its children by the sign of
// their local z order); each sprite rewrites only its own quad when it is
// marked dirty. Children are never visited: they reach the screen through
// the atlas.
//
// Only sprites on the batch texture may join, with all their descendants;
// anything else is refused with a log line. Main thread only.

#include "2d/core/Node.h"
#include "2d/core/TextureProtocol.h"
#include "renderer/BatchCommand.h"

#include <string>
#include <vector>

namespace e2d {

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol {
public:
    static constexpr ssize_t kDefaultCapacity = 29;

    static SpriteBatchNode* createWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);
    static SpriteBatchNode* create(const std::string& fileImage, ssize_t capacity = kDefaultCapacity);

    ~SpriteBatchNode() override;

    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

    virtual bool initWithTexture(Texture2D* texture, ssize_t capacity = kDefaultCapacity);
    virtual bool initWithFile(const std::string& fileImage, ssize_t capacity = kDefaultCapacity);
    bool init() override;

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    const std::vector<Sprite*>& getDescendants() const { return _descendants; }

    // Adds the sprite and its subtree to the atlas in pre-order.
    void appendChild(Sprite* sprite);
    void removeSpriteFromAtlas(Sprite* sprite);
    void removeChildAtIndex(ssize_t index, bool doCleanup);
    void reorderBatch(bool reorder) { _reorderChildDirty = reorder; }
    // Grows the atlas by a third, up to TextureAtlas::kMaxCapacity; false
    // when it is that full already or the memory is refused.
    bool increaseAtlasCapacity();
    // Asks for at most TextureAtlas::kMaxCapacity quads.
    void reserveCapacity(ssize_t newCapacity);
    // Grows the atlas until a quad can be inserted at `index`; false, and
    // nothing logged, when it cannot hold one there, so a caller placing many
    // quads can say once what it left out.
    bool makeRoomForQuadAt(ssize_t index);

    // Index operations for subclasses that place quads themselves.
    SpriteBatchNode* addSpriteWithoutQuad(Sprite* child, int z, int aTag);
    void insertQuadFromSprite(Sprite* sprite, ssize_t index);
    ssize_t rebuildIndexInOrder(Sprite* parent, ssize_t index);
    ssize_t highestAtlasIndexInChild(Sprite* sprite);
    ssize_t lowestAtlasIndexInChild(Sprite* sprite);
    ssize_t atlasIndexForChild(Sprite* sprite, int z);

    // Whether the node (and its whole subtree) may be batched here; logs
    // the reason when it may not.
    bool acceptsSubtree(const Node* node, const char* operation) const;

    // --- Node overrides --------------------------------------------------------
    std::string getDescription() const override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void reorderChild(Node* child, int zOrder) override;
    void sortAllChildren() override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::addChild;
    using Node::draw;
    using Node::visit;

protected:
    // Sprites tell their batch node when they join it and when their quad
    // needs rewriting.
    friend class Sprite;

    SpriteBatchNode() = default;

    // A plain sprite's updateTransform does nothing until it is marked dirty,
    // and marking it calls markChildrenToUpdate, so a draw after still frames
    // skips the walk over the children. A sprite of a derived class may do
    // more in its updateTransform: once one joins, every draw walks.
    void markChildrenToUpdate() { _childrenToUpdate = true; }
    void noteSpriteJoined(const Sprite* sprite);

    void applyTextureBlend();
    void renumberSubtree(Sprite* sprite, ssize_t& index);
    void assignAtlasIndex(Sprite* sprite, ssize_t& index);
    void swapAtlasEntries(ssize_t oldIndex, ssize_t newIndex);

    TextureAtlas* _textureAtlas = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    BatchCommand _batchCommand;
    std::vector<Sprite*> _descendants;
    bool _childrenToUpdate = true;
    bool _walkEveryDraw = false;
};

} // namespace e2d
