/*
 * Turns each byte of a string into one textured quad cut from a grid image. The create functions
 * that take text go through initWithString: the property-list form reads the image name, cell size
 * and first character and calls the image-file form, which loads the texture and calls the texture
 * form. That form sets up the atlas and stores _mapStartChar before it calls setString, because
 * the quads are computed from both. setString grows the atlas if needed, records the text and has
 * updateAtlasValues write the quads, while updateColor rewrites their colours alone.
 */
#include "2d/text/LabelAtlas.h"

#include "2d/core/Director.h"
#include "2d/core/TextureCache.h"
#include "2d/text/LabelColor.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/Value.h"
#include "platform/FileUtils.h"
#include "platform/SafeName.h"
#include "renderer/RenderEnvironment.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureAtlas.h"

#include <new>

namespace e2d {

LabelAtlas* LabelAtlas::create()
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (label)
        label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                               int startCharMap)
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label)
        return nullptr;
    // A label that fails here has not been autoreleased yet, so it is deleted directly;
    // autorelease comes only after success.
    if (!label->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& fntFile)
{
    auto* label = new (std::nothrow) LabelAtlas();
    if (!label)
        return nullptr;
    if (!label->initWithString(text, fntFile)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startCharMap)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    Texture2D* texture = cache ? cache->addImage(charMapFile) : nullptr;
    if (!texture) {
        log("LabelAtlas: character map '%s' refused: it cannot be loaded", charMapFile.c_str());
        return false;
    }
    return initWithString(text, texture, itemWidth, itemHeight, startCharMap);
}

bool LabelAtlas::initWithString(const std::string& text, Texture2D* texture, int itemWidth, int itemHeight,
                                int startCharMap)
{
    // Checked before the atlas is built, because the byte count becomes its initial capacity and
    // is narrowed to int below.
    if (text.size() > static_cast<std::size_t>(TextureAtlas::kMaxCapacity)) {
        log("LabelAtlas: text of %zu bytes refused: at most %zd cells can be drawn", text.size(),
            TextureAtlas::kMaxCapacity);
        return false;
    }
    if (!AtlasNode::initWithTexture(texture, itemWidth, itemHeight, static_cast<int>(text.size())))
        return false;
    // Must precede setString, which computes the cell of each byte relative to this value.
    _mapStartChar = startCharMap;
    setString(text);
    return true;
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& fntFile)
{
    FileUtils* files = FileUtils::getInstance();
    std::string path = files->fullPathForFilename(fntFile);
    std::string::size_type slash = path.rfind('/');
    std::string directory = (slash == std::string::npos ? path : path.substr(0, slash)) + "/";
    ValueMap dict = files->getValueMapFromFile(fntFile);
    // A missing key yields a default Value, so an incomplete list does not stop the lookup itself.
    auto read = [&dict](const char* key) {
        auto it = dict.find(key);
        return it == dict.end() ? Value() : it->second;
    };
    const std::string imageName = read("textureFilename").asString();
    // The name is tested before it is joined to the directory, so a refused name never reaches the
    // texture cache.
    if (!isSafeRelativeName(imageName)) {
        log("LabelAtlas: '%s' names its image outside its folder; refused", fntFile.c_str());
        return false;
    }
    std::string textureName = directory + imageName;
    // The list gives pixels while the label works in points, and fractions are cut off: at scale
    // 2, 32 pixels become 16 points and 33 also become 16.
    float scale = RenderEnvironment::contentScaleFactor();
    auto width = static_cast<unsigned>(static_cast<float>(read("itemWidth").asInt()) / scale);
    auto height = static_cast<unsigned>(static_cast<float>(read("itemHeight").asInt()) / scale);
    int startChar = read("firstChar").asInt();
    return initWithString(text, textureName, static_cast<int>(width), static_cast<int>(height), startChar);
}

void LabelAtlas::updateAtlasValues()
{
    if (_itemsPerRow == 0 || !_textureAtlas || !_textureAtlas->getTexture())
        return;
    const std::size_t n = _string.size();
    // The loop writes straight into the quad array, so a text longer than the capacity would run
    // past its end.
    if (n > static_cast<std::size_t>(_textureAtlas->getCapacity()))
        return;
    Texture2D* texture = _textureAtlas->getTexture();
    const float textureWide = static_cast<float>(texture->getPixelsWide());
    const float textureHigh = static_cast<float>(texture->getPixelsHigh());
    // Texture coordinates need the cell size in pixels, so points are scaled back up: 16 points at
    // scale 2 cover 32 pixels. Vertices below stay in points.
    const float scale = _ignoreContentScaleFactor ? 1.0f : RenderEnvironment::contentScaleFactor();
    const float cellWidth = static_cast<float>(_itemWidth) * scale;
    const float cellHeight = static_cast<float>(_itemHeight) * scale;
    const Color4B color(_displayedColor.r, _displayedColor.g, _displayedColor.b, _displayedOpacity);
    const auto itemWidth = static_cast<float>(_itemWidth);
    const auto itemHeight = static_cast<float>(_itemHeight);

    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (std::size_t i = 0; i < n; ++i) {
        // The mask wraps bytes below the first character: with start 48, byte 65 gives 17 and byte
        // 32 gives -16, which becomes 240.
        const int a = (static_cast<unsigned char>(_string[i]) - _mapStartChar) & 0xFF;
        // Here row is the horizontal cell index and column the vertical one: cell 17 with 16 items
        // per row gives row 1, column 1.
        const int row = a % _itemsPerRow;
        const int column = a / _itemsPerRow;
        // Cell edges become fractions of the texture: row 1 with 16-pixel cells in a 256-pixel
        // image runs from 0.0625 to 0.125.
        const float left = static_cast<float>(row) * cellWidth / textureWide;
        const float right = left + cellWidth / textureWide;
        const float top = static_cast<float>(column) * cellHeight / textureHigh;
        const float bottom = top + cellHeight / textureHigh;
        const float x = static_cast<float>(i) * itemWidth;

        V3F_C4B_T2F_Quad& quad = quads[i];
        quad.tl.texCoords = Tex2F(left, top);
        quad.bl.texCoords = Tex2F(left, bottom);
        quad.tr.texCoords = Tex2F(right, top);
        quad.br.texCoords = Tex2F(right, bottom);
        quad.bl.vertices = Vec3(x, 0.0f, 0.0f);
        quad.br.vertices = Vec3(x + itemWidth, 0.0f, 0.0f);
        // Vertices grow upwards from the baseline at 0, while the texture's top edge has the
        // smaller coordinate, so the tl and tr corners pair itemHeight with top.
        quad.tl.vertices = Vec3(x, itemHeight, 0.0f);
        quad.tr.vertices = Vec3(x + itemWidth, itemHeight, 0.0f);
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
    }
    if (n > 0) {
        _textureAtlas->setDirty(true);
        // The quad total only grows here: 3 quads and 5 bytes add 2, but 5 quads and 3 bytes leave
        // 5. The surplus is kept from drawing by setQuadsToDraw in setString.
        const ssize_t total = _textureAtlas->getTotalQuads();
        if (total < static_cast<ssize_t>(n))
            _textureAtlas->increaseTotalQuadsWith(static_cast<ssize_t>(n) - total);
    }
}

void LabelAtlas::setString(const std::string& label)
{
    if (!_textureAtlas) {
        log("LabelAtlas::setString refused: the label has no character map yet");
        return;
    }
    const std::size_t n = label.size();
    // Room is secured before _string changes, so a failed resize leaves text, quads and size as
    // they were. A shorter text never shrinks the atlas.
    if (n > static_cast<std::size_t>(_textureAtlas->getCapacity()) &&
        !_textureAtlas->resizeCapacity(static_cast<ssize_t>(n))) {
        log("LabelAtlas::setString: text of %zu bytes refused: the atlas cannot hold that many cells", n);
        return;
    }
    _string = label;
    // Reads _string, so it has to follow the assignment above.
    updateAtlasValues();
    setContentSize(Size(static_cast<float>(n) * static_cast<float>(_itemWidth), static_cast<float>(_itemHeight)));
    setQuadsToDraw(static_cast<ssize_t>(n));
}

void LabelAtlas::updateColor()
{
    if (!_textureAtlas)
        return;
    const Color4B color = labelQuadColor(_displayedColor, _displayedOpacity, _isOpacityModifyRGB);
    // Bounded by the capacity as well as the text, since the quads are read by index from the
    // atlas array.
    const ssize_t n = std::min<ssize_t>(static_cast<ssize_t>(_string.size()), _textureAtlas->getCapacity());
    V3F_C4B_T2F_Quad* quads = _textureAtlas->getQuads();
    for (ssize_t i = 0; i < n; ++i) {
        // Works on a copy and hands it back through updateQuad, which keeps positions and texture
        // coordinates. When opacity modifies RGB, a red of 200 at opacity 128 is written as 100.
        V3F_C4B_T2F_Quad quad = quads[i];
        quad.tl.colors = quad.bl.colors = quad.tr.colors = quad.br.colors = color;
        _textureAtlas->updateQuad(&quad, i);
    }
}

std::string LabelAtlas::getDescription() const
{
    return StringUtils::format("<LabelAtlas | Tag = %d, Label = '%s'>", _tag, _string.c_str());
}

} // namespace e2d
