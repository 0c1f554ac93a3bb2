#pragma once
// A grid of equally sized cells cut from one texture, drawn as the quads of
// a TextureAtlas with one QuadCommand per frame. Subclasses fill the quads
// in updateAtlasValues (AtlasNode never calls it) and set how many to draw.
// The colour is premultiplied by the opacity when it is set, not per frame.
// Main thread only.

#include "2d/core/Node.h"
#include "2d/core/TextureProtocol.h"
#include "renderer/QuadCommand.h"

#include <string>

namespace e2d {

class TextureAtlas;

class AtlasNode : public Node, public TextureProtocol {
public:
    // Null when the image cannot be loaded or the sizes are refused.
    static AtlasNode* create(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);

    bool initWithTileFile(const std::string& tile, int tileWidth, int tileHeight, int itemsToRender);
    // Refuses (false, one log line) a null texture, a cell size below 1 and a
    // capacity the atlas cannot hold.
    bool initWithTexture(Texture2D* texture, int tileWidth, int tileHeight, int itemsToRender);

    // Empty here: subclasses fill the atlas quads when their content changes.
    virtual void updateAtlasValues();

    TextureAtlas* getTextureAtlas() const { return _textureAtlas; }
    void setTextureAtlas(TextureAtlas* textureAtlas);
    ssize_t getQuadsToDraw() const { return _quadsToDraw; }
    // Clamped to the atlas capacity: the command must not read past the quads.
    void setQuadsToDraw(ssize_t quadsToDraw);
    // Takes effect at the next grid computation (initialisation).
    void setIgnoreContentScaleFactor(bool ignore) { _ignoreContentScaleFactor = ignore; }

    int getItemsPerRow() const { return _itemsPerRow; }
    int getItemsPerColumn() const { return _itemsPerColumn; }
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }

    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void setOpacity(std::uint8_t opacity) override;
    const Color3B& getColor() const override;
    void setColor(const Color3B& color) override;
    void setOpacityModifyRGB(bool value) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }

    // TextureProtocol
    Texture2D* getTexture() const override;
    void setTexture(Texture2D* texture) override;
    void setBlendFunc(const BlendFunc& blendFunc) override { _blendFunc = blendFunc; }
    const BlendFunc& getBlendFunc() const override { return _blendFunc; }

protected:
    AtlasNode() = default;
    ~AtlasNode() override;

    void calculateMaxItems();
    void updateBlendFunc();

    int _itemsPerRow = 0;
    int _itemsPerColumn = 0;
    int _itemWidth = 0;
    int _itemHeight = 0;
    Color3B _colorUnmodified = Color3B(0, 0, 0);
    TextureAtlas* _textureAtlas = nullptr;
    bool _isOpacityModifyRGB = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    ssize_t _quadsToDraw = 0;
    bool _ignoreContentScaleFactor = false;
    QuadCommand _quadCommand;
};

} // namespace e2d
