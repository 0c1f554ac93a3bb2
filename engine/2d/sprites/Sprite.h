#pragma once
// The textured node the world is drawn with: one rectangle of a texture (its
// texture rectangle), usually a sprite frame of a sheet, shown as one quad,
// or as a triangle mesh from a PolygonInfo, or as a nine-cell mesh around a
// centre rectangle that stretches without distorting its borders. Drawn
// with one TrianglesCommand per frame, culled against the visiting camera.
//
// Quad vertices are in node space; texture coordinates are never inset by
// half a texel and v grows downward. A frame stored a quarter turn rotated
// in its sheet reads its rectangle with width and height swapped.
//
// Batching: below a SpriteBatchNode a sprite is in the BATCHED mode and is
// not drawn by itself; when the batch draws, each dirty sprite recomputes
// its quad in the batch node's space and writes it at its atlas index.
// Transform changes mark the sprite and its sprite descendants dirty; child
// changes are forwarded to the batch node, which refuses anything that is
// not a sprite on its texture. Main thread only.

#include "2d/core/Node.h"
#include "2d/core/TextureProtocol.h"
#include "2d/sprites/PolygonInfo.h"
#include "renderer/TrianglesCommand.h"
#include "renderer/VertexTypes.h"

#include <string>

namespace e2d {

class SpriteBatchNode;
class SpriteFrame;
class Texture2D;
class TextureAtlas;

class Sprite : public Node, public TextureProtocol {
public:
    enum class DrawMode : int {
        QUAD = 0,
        POLYGON = 1,
        NINE_SLICE = 2,
        BATCHED = 3,
    };

    static constexpr const char* kWhiteTextureKey = "/cc_2x2_white_image";

    static Sprite* create();
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* create(const PolygonInfo& info);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Sprite() override;

    // --- batch membership -------------------------------------------------------
    virtual SpriteBatchNode* getBatchNode() const { return _batchNode; }
    virtual void setBatchNode(SpriteBatchNode* batchNode);

    // --- texture, rectangle, frames ------------------------------------------
    virtual void setTexture(const std::string& filename);
    void setTexture(Texture2D* texture) override;
    Texture2D* getTexture() const override { return _texture; }
    virtual void setTextureRect(const Rect& rect);
    virtual void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    virtual void setVertexRect(const Rect& rect) { _rect = rect; }
    // Centre rectangle with y measured from the top of the texture rectangle.
    virtual void setCenterRectNormalized(const Rect& rect);
    virtual Rect getCenterRectNormalized() const;
    virtual void setCenterRect(const Rect& rectInPoints);
    virtual Rect getCenterRect() const;
    virtual void setSpriteFrame(const std::string& spriteFrameName);
    virtual void setSpriteFrame(SpriteFrame* newFrame);
    // Second name of setSpriteFrame, kept for the shared virtual-table layout.
    virtual void setSpriteFrameAlias(SpriteFrame* newFrame) { setSpriteFrame(newFrame); }
    virtual bool isFrameDisplayed(SpriteFrame* frame) const;
    // The frame set last, or a new autoreleased frame describing what is shown.
    virtual SpriteFrame* getSpriteFrame() const;
    // Second name of getSpriteFrame, kept for the shared virtual-table layout.
    virtual SpriteFrame* getSpriteFrameAlias() const { return getSpriteFrame(); }
    virtual void setDisplayFrameWithAnimationName(const std::string& animationName, ssize_t frameIndex);
    virtual bool isDirty() const { return _dirty; }
    // Marking a batched sprite dirty also tells its batch node, which skips
    // asking its children while none is.
    virtual void setDirty(bool dirty);
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    // Whether the world point lies on a pixel of the sprite with enough alpha.
    virtual bool hitTest(const Vec2& worldPoint);

    virtual bool initWithTexture(Texture2D* texture);
    virtual bool initWithPolygon(const PolygonInfo& info);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect);
    virtual bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName);
    virtual bool initWithFile(const std::string& filename);
    virtual bool initWithFile(const std::string& filename, const Rect& rect);

    // --- Node overrides --------------------------------------------------------
    std::string getDescription() const override { return "Sprite"; }
    void setScaleX(float scaleX) override;
    void setScaleY(float scaleY) override;
    void setScale(float scale) override;
    void setScale(float scaleX, float scaleY) override;
    void setPosition(const Vec2& position) override;
    void setPosition(float x, float y) override;
    void setPositionZ(float positionZ) override;
    void setSkewX(float skewX) override;
    void setSkewY(float skewY) override;
    void setAnchorPoint(const Vec2& anchorPoint) override;
    void setVisible(bool visible) override;
    void setRotation(float rotation) override;
    void setRotationSkewX(float rotationX) override;
    void setRotationSkewY(float rotationY) override;
    void setContentSize(const Size& size) override;
    void addChild(Node* child, int zOrder, int tag) override;
    void addChild(Node* child, int zOrder, const std::string& name) override;
    void reorderChild(Node* child, int zOrder) override;
    void removeChild(Node* child, bool cleanup) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void sortAllChildren() override;
    void updateTransform() override;
    using Node::addChild;
    // A leaf sprite of this class (not a derived one, whose draw may read
    // the model-view stack) does the visit's steps in one piece and leaves
    // the stack alone; anything else visits as every node does.
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    using Node::visit;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void setOpacityModifyRGB(bool modify) override;
    bool isOpacityModifyRGB() const override { return _opacityModifyRGB; }
    bool init() override;
    void updateColor() override;

    // --- plain operations --------------------------------------------------------
    void setFlippedX(bool flippedX);
    bool isFlippedX() const { return _flippedX; }
    void setFlippedY(bool flippedY);
    bool isFlippedY() const { return _flippedY; }
    void setPolygonInfo(const PolygonInfo& info);
    const PolygonInfo& getPolygonInfo() const { return _polygonInfo; }
    void setStretchEnabled(bool enabled);
    bool isStretchEnabled() const { return _stretchEnabled; }
    // A new autoreleased sprite with the same properties, frame and
    // children: sprite children are cloned the same way, UI widget children
    // by their own clone, other children are left out.
    Sprite* clone() const;

    // The UI library's widget clone, kept here because the widgets sit above
    // this library: it answers an autoreleased clone for a widget and null
    // for any other node. Installed when the first widget is made.
    using WidgetCloner = Node* (*)(Node* child);
    static void setWidgetCloner(WidgetCloner cloner);

    ssize_t getAtlasIndex() const { return _atlasIndex; }
    void setAtlasIndex(ssize_t index) { _atlasIndex = index; }
    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* atlas) { _textureAtlas = atlas; }
    const Rect& getTextureRect() const { return _rect; }
    bool isTextureRectRotated() const { return _rectRotated; }
    const Vec2& getOffsetPosition() const { return _offsetPosition; }
    const V3F_C4B_T2F_Quad& getQuad() const { return _quad; }
    DrawMode getDrawMode() const { return _renderMode; }
    const Vec2& getStretchScale() const { return _stretchFactor; }
    bool isInView() const { return _insideBounds; }
    const std::string& getResourceName() const { return _fileName; }
    int getResourceType() const { return _fileType; }

protected:
    // The batch reads ahead of its children's quad updates.
    friend class SpriteBatchNode;

    Sprite();

    virtual void fillTextureCoords(const Rect& rect);
    virtual void fillTextureCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void fillVertexCoords(const Rect& rect, V3F_C4B_T2F_Quad* outQuad);
    virtual void applyTextureBlend();
    virtual void markOrderDirtyToBatch();
    virtual void markDirtySubtree(bool flag);
    // Whether a child may join this sprite; batched sprites take only
    // sprites on the batch texture.
    bool acceptsChild(Node* child) const;
    // A child joining a batched sprite joins its batch node too.
    void appendChildToBatch(Node* child);
    // The quad's four corners: the frame's rectangle at its offset, through
    // the given transform into the batch's space.
    void placeQuadCorners(const Mat4& transform);
    virtual void applyFlipX();
    virtual void applyFlipY();
    // Both flips: a polygon mirrors its vertices across the middle of the
    // extent on that axis; a quad is rebuilt, a batched one marked dirty.
    void applyFlip(float Vec3::*axis, float extent);
    // The cached texture of an image file, remembered as the sprite's file;
    // null for an empty name or an image that does not load.
    Texture2D* textureOfFile(const std::string& filename);
    virtual Sprite* newCloneInstance() const;
    virtual void copyCloneProperties(const Sprite* source);
    virtual void cloneChildrenFrom(const Sprite* source);

    void computeStretchScale();
    void rebuildGeometry();
    void rebuildNineSlice();
    void copySliceQuad(int cell, const V3F_C4B_T2F_Quad& quad);
    void allocateSlices();
    void freeSlices();
    // Marks the sprite (and its sprite descendants) for a batch update.
    void markTransformChangedForBatch();
    // Culls against the visiting camera and queues the sprite's command.
    void queueQuad(Renderer* renderer, const Mat4& transform, std::uint32_t flags);
    static float contentScale();
    // new, init (the callable), then autorelease; null when init fails.
    template <typename Init> static Sprite* createAndInit(Init&& init);

    // What the draw reads every frame comes first, right after the node's
    // own fields, where the traversal fetches it ahead of the visit.
    Texture2D* _texture = nullptr;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    PolygonInfo _polygonInfo;
    TrianglesCommand _trianglesCommand;
    V3F_C4B_T2F_Quad _quad;

    TextureAtlas* _textureAtlas = nullptr;
    ssize_t _atlasIndex = -1;
    SpriteBatchNode* _batchNode = nullptr;
    bool _dirty = false;
    bool _shouldBeHidden = false;
    Mat4 _transformToBatch;
    SpriteFrame* _spriteFrame = nullptr;
    Rect _rect;
    bool _rectRotated = false;
    Rect _centerRectNormalized{0.0f, 0.0f, 1.0f, 1.0f};
    DrawMode _renderMode = DrawMode::QUAD;
    Vec2 _stretchFactor{1.0f, 1.0f};
    Size _originalContentSize;
    Vec2 _offsetPosition;
    Vec2 _unflippedOffsetPositionFromCenter;
    V3F_C4B_T2F* _trianglesVertex = nullptr;
    unsigned short* _trianglesIndex = nullptr;
    bool _opacityModifyRGB = false;
    bool _flippedX = false;
    bool _flippedY = false;
    std::string _fileName;
    int _fileType = 0;
    bool _stretchEnabled = true;
};

} // namespace e2d
