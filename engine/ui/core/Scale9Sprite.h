#pragma once
// The nine-slice image of the UI: four corners keep their size while the
// edges and the centre stretch to the content size the owner gives it
// (setPreferredSize). The drawing is the sprite's own nine-slice mode; this
// class adds the cap-inset model on top of it:
//
// - cap insets are measured in points of the untrimmed frame (what
//   getOriginalSize returns) and turned into the sprite's centre rectangle
//   inside the possibly trimmed texture rectangle;
// - the zero rectangle means "thirds"; insets that do not fit the frame are
//   clamped (an origin past the frame becomes 0, an extent past it 1);
// - a texture that carries nine-patch information for the frame supplies
//   its own insets, and from then on insets passed to initialisers are
//   ignored;
// - the rendering type SLICE draws nine cells, SIMPLE stretches the whole
//   image; setScale9Enabled(false) also stops stretching, so the image keeps
//   its natural size;
// - the GRAY state draws through the grey-scale program.
//
// A sprite that draws a polygon mesh keeps its mesh: it stores insets but
// ignores the rendering type. Main thread only.

#include "2d/sprites/Sprite.h"

#include <cstdint>

namespace e2d {

class SpriteBatchNode;

namespace ui {

class Scale9Sprite : public Sprite {
public:
    enum class State : std::int32_t {
        NORMAL = 0,
        GRAY = 1,
    };
    enum class RenderingType : std::int32_t {
        SIMPLE = 0,
        SLICE = 1,
    };

    // Each returns an autoreleased sprite, or null when initialisation fails.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* spriteFrame);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& spriteFrameName);

    ~Scale9Sprite() override = default;

    std::string getDescription() const override { return "Scale9Sprite"; }

    // --- sprite initialisers, keeping the current cap insets -------------------
    bool init() override;
    bool initWithFile(const std::string& file) override;
    bool initWithFile(const std::string& file, const Rect& rect) override;
    bool initWithSpriteFrameName(const std::string& spriteFrameName) override;
    using Sprite::initWithSpriteFrame;
    using Sprite::setSpriteFrame;

    // --- initialisers with cap insets ------------------------------------------
    virtual bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    virtual bool initWithFile(const Rect& capInsets, const std::string& file);
    virtual bool initWithSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);
    virtual bool initWithSpriteFrameName(const std::string& spriteFrameName, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, const Rect& capInsets);
    virtual bool init(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize,
                      const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool initWithBatchNode(SpriteBatchNode* batchNode, const Rect& rect, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Rect& capInsets);
    virtual bool updateWithSprite(Sprite* sprite, const Rect& rect, bool rotated, const Vec2& offset,
                                  const Size& originalSize, const Rect& capInsets);
    virtual void setSpriteFrame(SpriteFrame* spriteFrame, const Rect& capInsets);

    // --- cap insets and size -------------------------------------------------------
    // Non-finite insets are refused with a log line; insets that do not fit
    // are clamped.
    void setCapInsets(const Rect& capInsets);
    // x = left, y = top, width and height what remains of the untrimmed
    // frame.
    Rect getCapInsets() const;
    void setInsetLeft(float value);
    void setInsetTop(float value);
    void setInsetRight(float value);
    void setInsetBottom(float value);
    float getInsetLeft() const { return _insetLeft; }
    float getInsetTop() const { return _insetTop; }
    float getInsetRight() const { return _insetRight; }
    float getInsetBottom() const { return _insetBottom; }
    // The content size; negative extents become 0 and non-finite ones are
    // refused, each with a log line.
    void setPreferredSize(const Size& size);
    Size getPreferredSize() const { return _contentSize; }
    Size getOriginalSize() const { return _originalContentSize; }
    void setContentSize(const Size& size) override;
    // A new autoreleased nine-slice sprite over this one's frame with other
    // insets.
    Scale9Sprite* resizableSpriteWithCapInsets(const Rect& capInsets) const;

    // --- modes ---------------------------------------------------------------------
    void setRenderingType(RenderingType type);
    RenderingType getRenderingType() const { return _renderingType; }
    void setScale9Enabled(bool enabled);
    bool isScale9Enabled() const { return _renderingType == RenderingType::SLICE; }
    void setState(State state);
    State getState() const { return _brightState; }
    Scale9Sprite* getSprite() { return this; }
    void resetRender() {}
    // Makes copy a nine-slice sprite like this one (frame, insets, modes,
    // transform, colour); the state value is copied but not its program.
    void copyTo(Scale9Sprite* copy) const;

protected:
    Scale9Sprite() = default;

    Sprite* newCloneInstance() const override;
    void copyCloneProperties(const Sprite* source) override;

    // Takes the insets from the texture's nine-patch information when it
    // has some for this frame, else applies capInsets.
    void applyCapInsets(Texture2D* texture, const Rect& capInsets);
    bool drawsPolygon() const { return _renderMode == DrawMode::POLYGON; }

    bool _isPatch9 = false;
    float _insetLeft = 0.0f;
    float _insetRight = 0.0f;
    float _insetTop = 0.0f;
    float _insetBottom = 0.0f;
    State _brightState = State::NORMAL;
    RenderingType _renderingType = RenderingType::SLICE;
};

} // namespace ui
} // namespace e2d
