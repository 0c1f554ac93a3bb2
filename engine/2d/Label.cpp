/*
 * Lays out text and draws it, either as glyph quads from a shared font atlas or as one sprite made
 * from a system font. Most setters only record a value and mark _contentDirty or _systemFontDirty;
 * updateContent() does the work later, for instance when a getter needs the result. On the atlas
 * path alignText() places the letters, fills one batch node per atlas page through updateQuads()
 * and refreshes the sprites given out by getLetter(). _requestedFontSize remembers the size asked
 * for while shrinking changes the rendered one. Atlas purge and reset events make a TTF label drop
 * and reload its font.
 */
#include "2d/Label.h"

#include "2d/Director.h"
#include "2d/DrawNode.h"
#include "2d/FontAtlas.h"
#include "2d/FontAtlasCache.h"
#include "2d/FontFNT.h"
#include "2d/LabelLetter.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "base/EventCustom.h"
#include "base/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "platform/FileUtils.h"
#include "renderer/TextureAtlas.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace e2d {

namespace {

// new, the initialiser, then autorelease; null (and the label destroyed)
// when the initialiser fails.
template <typename Init>
Label* labelCreateWith(Label* label, Init&& init)
{
    if (!label)
        return nullptr;
    if (!init(label)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

} // namespace

// --- creation -----------------------------------------------------------------------

Label::Label(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Also sets the alignments to LEFT and TOP, so the arguments are stored after it.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    if (_eventDispatcher) {
        // Both callbacks capture this, so the listeners are kept in members for the destructor to
        // remove. One left registered would call into a destroyed label.
        _purgeTextureListener = EventListenerCustom::create(FontAtlas::CMD_PURGE_FONTATLAS, [this](EventCustom* event) {
            onPurgeFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
        });
        _eventDispatcher->addEventListenerWithFixedPriority(_purgeTextureListener, 1);
        _resetTextureListener = EventListenerCustom::create(FontAtlas::CMD_RESET_FONTATLAS, [this](EventCustom* event) {
            onResetFontAtlas(static_cast<FontAtlas*>(event->getUserData()));
        });
        _eventDispatcher->addEventListenerWithFixedPriority(_resetTextureListener, 2);
    }
}

Label::~Label()
{
    if (_fontAtlas) {
        // Letters given out by getLetter() point at the batch nodes' texture atlases, so the
        // children go before the batches, and the batches before the font atlas.
        Node::removeAllChildrenWithCleanup(true);
        if (_reusedLetter) {
            _reusedLetter->release();
            _reusedLetter = nullptr;
        }
        releaseBatchNodes();
        giveBackAtlas();
    }
    // Still needed after the block above: updateContent() gives the atlas back on a switch to a
    // system font but leaves _reusedLetter in place.
    if (_reusedLetter)
        _reusedLetter->release();
    if (_eventDispatcher) {
        if (_purgeTextureListener)
            _eventDispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener)
            _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    if (_textSprite)
        _textSprite->release();
    if (_shadowNode)
        _shadowNode->release();
}

Label* Label::create()
{
    return labelCreateWith(new Label(), [](Label*) { return true; });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    // Nothing is rendered here. The setters record font, box and text, and updateContent() builds
    // the sprite when it is first needed.
    return labelCreateWith(new Label(hAlignment, vAlignment), [&](Label* label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        label->setDimensions(dimensions.width, dimensions.height);
        label->setString(text);
        return true;
    });
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return labelCreateWith(new Label(hAlignment, vAlignment), [&](Label* label) {
        return label->initWithTTF(text, fontFilePath, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label* Label::createWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment hAlignment,
                            int maxLineWidth)
{
    return labelCreateWith(new Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        return label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth);
    });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    return labelCreateWith(new Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        // A font size of 0 asks setBMFontFilePath() for the size configured in the font itself.
        if (!label->setBMFontFilePath(bmfontPath, imageOffset, 0))
            return false;
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return labelCreateWith(new Label(), [&](Label* label) {
        return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return labelCreateWith(new Label(), [&](Label* label) {
        return label->setCharMap(texture, itemWidth, itemHeight, startCharMap);
    });
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    return labelCreateWith(new Label(), [&](Label* label) { return label->setCharMap(plistFile); });
}

// The alignment parameters are unnamed because the constructor has already stored them. A missing
// font file is refused before the atlas cache is asked.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment /*hAlignment*/, TextVAlignment /*vAlignment*/)
{
    if (fontFilePath.empty() || !FileUtils::getInstance()->isFileExist(fontFilePath)) {
        log("Label::initWithTTF refused: font file '%s' not found", fontFilePath.c_str());
        return false;
    }
    TTFConfig config(fontFilePath, fontSize, GlyphSet::DYNAMIC);
    // A refused config has already run reset(), so the box and text are applied only to a label
    // that got its font.
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment /*hAlignment*/,
                        int maxLineWidth)
{
    if (ttfConfig.fontFilePath.empty() || !FileUtils::getInstance()->isFileExist(ttfConfig.fontFilePath)) {
        log("Label::initWithTTF refused: font file '%s' not found", ttfConfig.fontFilePath.c_str());
        return false;
    }
    if (!setTTFConfig(ttfConfig))
        return false;
    // Takes effect because a new label has _labelWidth 0; with a fixed width setMaxLineWidth()
    // ignores the value.
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

// Releases what the label holds and restores the defaults. It runs from the constructor and also
// whenever a font cannot be loaded, so a failed font change loses the text, alignment, overflow
// mode and children as well as the old font.
void Label::reset()
{
    if (_textSprite) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        _shadowNode->release();
        _shadowNode = nullptr;
    }
    // The base version is named because what the override adds, clearing _letters and
    // _underlineNode, is done here by hand.
    Node::removeAllChildrenWithCleanup(true);
    _underlineNode = nullptr;
    if (_reusedLetter) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    _letters.clear();
    releaseBatchNodes();
    _lettersInfo.clear();
    giveBackAtlas();

    _currentLabelType = LabelType::STRING_TEXTURE;
    _contentDirty = false;
    _utf32Text.clear();
    _utf8Text.clear();
    _numberOfLines = 0;
    _bmFontPath.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontSize = 12;
    _lengthOfString = 0;
    _lineHeight = 0;
    _lineSpacing = 0;
    _additionalKerning = 0;
    _horizontalKernings.clear();
    _lineBreakWithoutSpaces = false;
    _maxLineWidth = 0;
    _labelDimensions = Size::ZERO;
    _labelWidth = 0;
    _labelHeight = 0;
    _hAlignment = TextHAlignment::LEFT;
    _vAlignment = TextVAlignment::TOP;
    _currLabelEffect = LabelEffect::NORMAL;
    _effectColorF = Color4F(0, 0, 0, 1);
    _textColor = Color4B(255, 255, 255, 255);
    _textColorF = Color4F(1, 1, 1, 1);
    _uniformEffectColor = _uniformEffectType = _uniformTextColor = -1;
    _useDistanceField = _useA8Shader = _shadowDirty = _shadowEnabled = false;
    _shadowBlurRadius = 0;
    _clipEnabled = false;
    _blendFuncDirty = false;
    _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    _insideBounds = true;
    _isOpacityModifyRGB = false;
    _enableWrap = true;
    // A negative size means that no bitmap font size is set. updateLetterSpriteScale() then uses
    // scale 1, whereas 0 would scale the letters to nothing.
    _bmFontSize = -1;
    _bmfontScale = 1;
    _overflow = Overflow::NONE;
    _requestedFontSize = 0;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    Node::setColor(Color3B(255, 255, 255));
    Node::setRotationSkewX(0);
}

void Label::releaseBatchNodes()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

// Returns the label's reference through the cache instead of calling release(), and nulls the
// pointer so that a second call does nothing.
void Label::giveBackAtlas()
{
    if (_fontAtlas) {
        FontAtlasCache::releaseFontAtlas(_fontAtlas);
        _fontAtlas = nullptr;
    }
}

// --- fonts ----------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // Only this public entry records the size as the requested one. Shrinking and restoring use
    // setTTFConfigInternal(), so a label asked for 30 and now rendered at 18 still knows to go
    // back to 30.
    _requestedFontSize = ttfConfig.fontSize;
    return setTTFConfigInternal(ttfConfig);
}

bool Label::setTTFConfigInternal(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (!atlas) {
        // ttfConfig can be _fontConfig itself, as when onResetFontAtlas() calls, so the path is
        // logged before reset() clears it.
        log("Label::setTTFConfig refused: no atlas for font '%s'", ttfConfig.fontFilePath.c_str());
        reset();
        return false;
    }
    // Set before setFontAtlas(), which reads the type: for anything but TTF it would reset the
    // effect and update the shader program by itself.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline of 1 or more rules out the distance field and the A8 shader, so it overrides the
    // flags setFontAtlas() has just stored. The shader program is updated only once these flags
    // are settled.
    if (_fontConfig.outlineSize >= 1) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    updateShaderProgram();
    if (_fontConfig.italics)
        enableItalics();
    if (_fontConfig.bold)
        enableBold();
    if (_fontConfig.underline)
        enableUnderline();
    if (_fontConfig.strikethrough)
        enableStrikethrough();
    return true;
}

// The path may be _bmFontPath itself, passed back in to change only the size, so it is logged
// before reset() clears it.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = bmfontFilePath.empty() ? nullptr : FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        log("Label::setBMFontFilePath refused: no bitmap font from '%s'", bmfontFilePath.c_str());
        reset();
        return false;
    }
    // Size 0 means the font's configured size divided by the content scale factor: 32 at a factor
    // of 2 gives 16. A positive argument is taken as it is, and a negative one leaves _bmFontSize
    // unchanged. A factor of 0 or less counts as 1, which avoids a division by zero.
    if (std::fabs(fontSize) < FLT_EPSILON) {
        if (auto* font = dynamic_cast<FontFNT*>(atlas->getFont())) {
            float csf = Director::getInstance()->getContentScaleFactor();
            _bmFontSize = static_cast<float>(font->getConfiguredFontSize()) / (csf > 0 ? csf : 1.0f);
        }
    }
    if (fontSize > 0)
        _bmFontSize = fontSize;
    _bmFontPath = bmfontFilePath;
    _currentLabelType = LabelType::BMFONT;
    setFontAtlas(atlas, false, false);
    return true;
}

// The three overloads differ only in where the atlas comes from. An empty path or null texture
// never reaches the cache and is handled like a failed load: the label is reset and false
// returned.
bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = charMapFile.empty() ? nullptr
                                           : FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight,
                                                                                 startCharMap);
    if (!atlas) {
        log("Label::setCharMap refused: no char map from '%s'", charMapFile.c_str());
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas =
        texture ? FontAtlasCache::getFontAtlasCharMap(texture, itemWidth, itemHeight, startCharMap) : nullptr;
    if (!atlas) {
        log("Label::setCharMap refused: no char map from the texture (%s)", texture ? "unusable" : "null");
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

bool Label::setCharMap(const std::string& plistFile)
{
    FontAtlas* atlas = plistFile.empty() ? nullptr : FontAtlasCache::getFontAtlasCharMap(plistFile);
    if (!atlas) {
        log("Label::setCharMap refused: no char map from '%s'", plistFile.c_str());
        reset();
        return false;
    }
    _currentLabelType = LabelType::CHARMAP;
    setFontAtlas(atlas, false, false);
    return true;
}

void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    // Cancels a pending switch to a system font, and must come before the early return. Otherwise
    // choosing the current atlas again would leave the flag set, and updateContent() would throw
    // that atlas away.
    if (atlas)
        _systemFontDirty = false;
    if (atlas == _fontAtlas)
        return;
    // This is the reference that giveBackAtlas() later returns. The batch nodes draw from the old
    // atlas's textures, so they are dropped together with it and alignText() makes new ones.
    if (atlas)
        atlas->retain();
    if (_fontAtlas) {
        releaseBatchNodes();
        giveBackAtlas();
    }
    _fontAtlas = atlas;
    // One sprite is reused as a stencil for writing every quad. Its anchor is the top left corner
    // because updateQuads() positions letters by that corner.
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        _reusedLetter->setAnchorPoint(Vec2(0, 1));
    }
    if (_fontAtlas) {
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    // TTF labels skip this, since setTTFConfigInternal() chooses their effect and updates the
    // program after this call.
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    if (systemFont == _systemFont)
        return;
    // An atlas in use is not touched yet. The dirty flag makes updateContent() give it back, and
    // setting an atlas font before then cancels the switch.
    _systemFont = systemFont;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize == fontSize)
        return;
    _systemFontSize = fontSize;
    // System fonts have no separate internal setter, so a size set while shrinking or restoring is
    // recorded as the requested one too.
    _requestedFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

// --- text and layout parameters ------------------------------------------------------------

void Label::setString(const std::string& text)
{
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    _contentDirty = true;
    // Text that is not valid UTF-8 still replaces _utf8Text, but _utf32Text, from which the
    // letters are laid out, keeps its last good value.
    std::u32string utf32;
    if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
        _utf32Text = utf32;
    else
        log("Label::setString: the text is not valid UTF-8; the previous letters stay");
}

void Label::setDimensions(float width, float height)
{
    // In this mode the text decides the height, so a caller's height is dropped before the
    // comparison with the current box.
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0;
    if (height == _labelHeight && width == _labelWidth)
        return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    _maxLineWidth = width;
    _contentDirty = true;
    // A new box must be fitted from the requested size, not from the last shrunk one. If 30 was
    // shrunk to 18 for a small box, a larger box starts again at 30.
    if (_overflow == Overflow::SHRINK && _requestedFontSize > 0)
        restoreFontSize();
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    // A fixed label width already sets the line limit, so a separate one is accepted only while
    // the width is 0. On a label 200 wide, a limit of 120 is ignored.
    if (_labelWidth == 0 && _maxLineWidth != maxLineWidth) {
        _maxLineWidth = maxLineWidth;
        _contentDirty = true;
    }
}

void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    if (hAlignment != _hAlignment || vAlignment != _vAlignment) {
        _hAlignment = hAlignment;
        _vAlignment = vAlignment;
        _contentDirty = true;
    }
}

void Label::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    if (breakWithoutSpace != _lineBreakWithoutSpaces) {
        _lineBreakWithoutSpaces = breakWithoutSpace;
        _contentDirty = true;
    }
}

void Label::setLineSpacing(float height)
{
    if (_lineSpacing != height) {
        _lineSpacing = height;
        _contentDirty = true;
    }
}

void Label::setLineHeight(float height)
{
    if (_lineHeight != height) {
        _lineHeight = height;
        _contentDirty = true;
    }
}

float Label::getLineHeight() const
{
    // Reads 0 while a system-font sprite exists, because _lineHeight describes atlas text only.
    return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
}

void Label::setAdditionalKerning(float space)
{
    // A system-font label is drawn as one sprite, with no separate letters to move apart.
    if (_currentLabelType == LabelType::STRING_TEXTURE)
        return;
    if (_additionalKerning != space) {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

void Label::enableWrap(bool enable)
{
    // RESIZE_HEIGHT relies on wrapping, which setOverflow() has switched on, so it cannot be
    // changed while that mode lasts.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT)
        return;
    _enableWrap = enable;
    rescaleWithRequestedFontSize();
    _contentDirty = true;
}

void Label::setOverflow(Overflow overflow)
{
    if (_overflow == overflow)
        return;
    if (_currentLabelType == LabelType::CHARMAP && overflow == Overflow::SHRINK) {
        log("Label::setOverflow refused: char-map labels cannot shrink");
        return;
    }
    if (overflow == Overflow::RESIZE_HEIGHT) {
        // RESIZE_HEIGHT needs a free height and wrapping, so both are forced here. While the mode
        // lasts, setDimensions() keeps the height at 0 and enableWrap() refuses to act.
        setDimensions(_labelDimensions.width, 0);
        if (!_enableWrap) {
            _enableWrap = true;
            rescaleWithRequestedFontSize();
        }
    }
    // Stored before rescaling, which may run updateContent() at once and must lay the text out
    // under the new mode.
    _overflow = overflow;
    rescaleWithRequestedFontSize();
    _contentDirty = true;
}

void Label::setBMFontSize(float fontSize)
{
    if (_currentLabelType == LabelType::BMFONT) {
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        // With the same atlas setFontAtlas() returns before marking the layout, so the size change
        // has to mark it here.
        _contentDirty = true;
    }
    _requestedFontSize = fontSize;
}

int Label::getStringLength()
{
    _lengthOfString = static_cast<int>(_utf32Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines()
{
    if (_contentDirty)
        updateContent();
    // alignText() does not run for system fonts, so their lines are counted from the text instead.
    if (_currentLabelType == LabelType::STRING_TEXTURE)
        computeStringNumLines();
    return _numberOfLines;
}

// Counts line breaks, leaving out the last character so that a trailing newline adds no line:
// "a\nb\n" gives 2, and "\n" alone gives 1. Writing the test as i + 1 < length avoids unsigned
// wrap-around.
void Label::computeStringNumLines()
{
    if (_utf32Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    int lines = 1;
    for (std::size_t i = 0; i + 1 < _utf32Text.length(); ++i)
        if (_utf32Text[i] == U'\n')
            ++lines;
    _numberOfLines = lines;
}

const Size& Label::getContentSize() const
{
    // Layout is lazy, so a const getter may have to run it. Code inside updateContent() must not
    // call this while _contentDirty is still set, or it would re-enter the layout; updateQuads()
    // reads _contentSize directly.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    // Called for its side effect: pending changes are laid out before the base class computes the
    // box.
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const
{
    // The fixed buffer holds only the prefix and the tag, at most 37 characters with a 32-bit int.
    // The text is appended as a string, so its length does not matter.
    char head[64];
    std::snprintf(head, sizeof(head), "<Label | Tag = %d, Label = >", _tag);
    return head + _utf8Text;
}

// --- font-size bookkeeping --------------------------------------------------------------------

float Label::getRenderingFontSize() const
{
    switch (_currentLabelType) {
    case LabelType::TTF:
        return _fontConfig.fontSize;
    case LabelType::STRING_TEXTURE:
        return _systemFontSize;
    case LabelType::BMFONT:
        return _bmFontSize;
    case LabelType::CHARMAP:
        // A char map has no font size of its own, so its line height stands in for one.
        return getLineHeight();
    }
    return 0;
}

// Returns to the requested size without running the layout. Char maps cannot change size and are
// left alone.
void Label::restoreFontSize()
{
    switch (_currentLabelType) {
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = _requestedFontSize;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::STRING_TEXTURE:
        setSystemFontSize(_requestedFontSize);
        break;
    case LabelType::BMFONT:
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, _requestedFontSize);
        _contentDirty = true;
        break;
    case LabelType::CHARMAP:
        break;
    }
}

void Label::rescaleWithRequestedFontSize()
{
    // Acts only when the rendered size is at least 1 below the requested one. Requested 30 and
    // rendered 18 differ by 12, so 30 is restored; 24 against 23.5 is left as it is.
    if (_requestedFontSize - getRenderingFontSize() >= 1)
        scaleFontSizeDown(_requestedFontSize);
}

// Sets the rendered size and normally lays the text out at once. Despite its name it also scales
// up, as when rescaleWithRequestedFontSize() restores the requested size.
void Label::scaleFontSizeDown(float fontSize)
{
    bool layout = true;
    switch (_currentLabelType) {
    case LabelType::TTF: {
        TTFConfig config = _fontConfig;
        config.fontSize = fontSize;
        setTTFConfigInternal(config);
        break;
    }
    case LabelType::STRING_TEXTURE:
        setSystemFontSize(fontSize);
        break;
    case LabelType::BMFONT:
        // setBMFontFilePath() would read 0 as a request for the configured size, so a tiny
        // positive size is passed instead and the layout is skipped.
        if (std::fabs(fontSize) < FLT_EPSILON) {
            fontSize = 0.1f;
            layout = false;
        }
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        _contentDirty = true;
        break;
    case LabelType::CHARMAP:
        break;
    }
    if (layout)
        updateContent();
}

// --- content update ----------------------------------------------------------------------------

void Label::updateContent()
{
    // A pending system font wins over the current atlas. Once the atlas is gone, the test on
    // _fontAtlas below takes the sprite branch.
    if (_systemFontDirty) {
        if (_fontAtlas) {
            releaseBatchNodes();
            giveBackAtlas();
        }
        _systemFontDirty = false;
    }
    // The system-font sprite and its shadow are rebuilt on each update, so the old ones go first.
    // This also clears them when the label has moved to an atlas font.
    if (_textSprite) {
        _textSprite->release();
        _textSprite = nullptr;
    }
    if (_shadowNode) {
        _shadowNode->release();
        _shadowNode = nullptr;
    }
    bool finished = true;
    if (_fontAtlas) {
        std::u32string utf32;
        if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
            _utf32Text = utf32;
        computeHorizontalKernings(_utf32Text);
        finished = alignText();
    } else {
        const FontDefinition fontDef = systemFontDefinition();
        createSpriteForSystemFont(fontDef);
        if (_shadowEnabled)
            createShadowSpriteForSystemFont(fontDef);
    }
    // Drawn last, so that it follows the layout just made.
    if (_underlineNode)
        drawTextUnderline();
    // alignText() returns false when letters were too wide in SHRINK mode. The flag is then not
    // cleared here, so a label still marked is laid out again on the next request.
    if (finished)
        _contentDirty = false;
}

void Label::computeHorizontalKernings(const std::u32string& text)
{
    // Cleared before the early return, so kernings of an earlier text or font are not applied to
    // this one.
    _horizontalKernings.clear();
    if (!_fontAtlas || !_fontAtlas->getFont())
        return;
    int count = 0;
    int* kernings = _fontAtlas->getFont()->getHorizontalKerningForText(text, count);
    if (kernings && count > 0)
        _horizontalKernings.assign(kernings, kernings + count);
    // The font hands over an array that the caller must free. Deleting null is allowed, so this
    // covers the failure case too.
    delete[] kernings;
}

bool Label::letterDefinition(char32_t code, FontLetterDefinition& out) const
{
    // Cleared first, so that a failed lookup does not leave the values of an earlier letter in
    // out.
    out = FontLetterDefinition();
    return _fontAtlas && _fontAtlas->getLetterDefinitionForChar(code, out);
}

bool Label::alignText()
{
    // With nothing to place, the size and length are zeroed and the update counts as finished.
    if (!_fontAtlas || _utf32Text.empty()) {
        setContentSize(Size::ZERO);
        _lengthOfString = 0;
        return true;
    }
    // Has to run before the pages are counted, so that the count covers the pages this text's
    // glyphs are on.
    _fontAtlas->prepareLetterDefinitions(_utf32Text);
    const auto& textures = _fontAtlas->getTextures();
    const auto pages = static_cast<std::size_t>(textures.size());
    // Adds batches only for new pages: with 1 batch and 3 pages, the loop handles pages 1 and 2. A
    // letter's textureId indexes _batchNodes directly, so a failed page ends the loop; skipping it
    // would shift the later ones.
    for (std::size_t page = _batchNodes.size(); page < pages; ++page) {
        Texture2D* texture = _fontAtlas->getTexture(static_cast<int>(page));
        SpriteBatchNode* batch = texture ? SpriteBatchNode::createWithTexture(texture) : nullptr;
        if (!batch)
            break;
        _isOpacityModifyRGB = texture->hasPremultipliedAlpha();
        _blendFunc = batch->getBlendFunc();
        batch->setAnchorPoint(Vec2(0, 1));
        batch->setPosition(Vec2::ZERO);
        batch->retain();
        _batchNodes.push_back(batch);
    }
    if (_batchNodes.empty())
        return true;
    // With a single page every letter lands in this batch, so the text length is an upper bound
    // for its quads. With several pages the split is not known yet.
    if (_batchNodes.size() == 1)
        _batchNodes[0]->reserveCapacity(static_cast<ssize_t>(_utf32Text.length()));
    _reusedLetter->setBatchNode(_batchNodes[0]);

    _lengthOfString = 0;
    _textDesiredHeight = 0;
    _linesWidth.clear();
    // Order matters: placing the letters comes first, then the offset of each line, then the
    // height check. updateQuads() needs the finished positions, offsets and content size, and is
    // also where letters that are too wide are found.
    layoutByMode();
    computeLineOffsets();
    if (_overflow == Overflow::SHRINK && getRenderingFontSize() > 0 && textOverflowsHeight())
        shrinkToFit(&Label::textOverflowsHeight);
    if (!updateQuads()) {
        if (_overflow == Overflow::SHRINK)
            shrinkToFit(&Label::textOverflowsWidth);
        return false;
    }
    updateLabelLetters();
    updateColor();
    return true;
}

// Rebuilds the quads from _lettersInfo, cutting letters at the box edges. Returns false only in
// SHRINK mode, when a letter crosses the side of a box that is wider than the letter itself; the
// quads are then incomplete.
bool Label::updateQuads()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->getTextureAtlas()->removeAllQuads();
    for (int i = 0; i < _lengthOfString && i < static_cast<int>(_lettersInfo.size()); ++i) {
        LetterInfo& info = _lettersInfo[static_cast<std::size_t>(i)];
        if (!info.valid)
            continue;
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        _reusedRect = Rect(def.u, def.v, def.width, def.height);
        float py = info.positionY + _letterOffsetY;
        // Cuts letters at the top and bottom of the box; y grows upwards, and py is the letter's
        // top edge. With the top limit at 100 and py at 104, 4 units go: the texture rect starts 4
        // lower, is 4 shorter, and py becomes 100. With the bottom limit at 0, py 10 and a scaled
        // height of 16, a height of 10 remains.
        if (_labelHeight > 0) {
            if (py > _tailoredTopY) {
                const float clip = py - _tailoredTopY;
                _reusedRect.origin.y += clip;
                _reusedRect.size.height -= clip;
                py -= clip;
            }
            if (py - def.height * _bmfontScale < _tailoredBottomY)
                _reusedRect.size.height = py < _tailoredBottomY ? 0 : py - _tailoredBottomY;
        }
        const auto line = static_cast<std::size_t>(info.lineIndex);
        const float lineOffset = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
        if (_labelWidth > 0) {
            // Tests the letter's centre, not its edges. In a box 100 wide, a letter at 95 with
            // width 12 and no line offset has its centre at 101 and is out. With wrapping on, this
            // counts only if the whole line is wider than the box.
            const float px = info.positionX + def.width / 2 * _bmfontScale + lineOffset;
            const float width = _contentSize.width;
            const bool out = px > width || px < 0;
            const bool clamped =
                out && (!_enableWrap || (line < _linesWidth.size() && _linesWidth[line] > width));
            if (clamped) {
                if (_overflow == Overflow::CLAMP) {
                    _reusedRect.size.width = 0;
                } else if (_overflow == Overflow::SHRINK) {
                    // A smaller font can help only while the box is wider than the letter. In a
                    // narrower box the letter is hidden, as CLAMP does, instead of asking for
                    // another shrink.
                    if (width > def.width)
                        return false;
                    _reusedRect.size.width = 0;
                }
            }
        }
        // Letters cut down to nothing get no quad, including those whose height became negative
        // because they lie wholly above the box.
        if (_reusedRect.size.width > 0 && _reusedRect.size.height > 0) {
            const auto page = static_cast<std::size_t>(def.textureId);
            if (page >= _batchNodes.size())
                continue;
            SpriteBatchNode* batch = _batchNodes[page];
            _reusedLetter->setTextureRect(_reusedRect, false, _reusedRect.size);
            _reusedLetter->setPosition(Vec2(info.positionX + lineOffset, py));
            // The quad is appended, and its index is kept so that getLetter() and
            // updateLabelLetters() can tie a sprite to it.
            const auto index = static_cast<int>(batch->getTextureAtlas()->getTotalQuads());
            info.atlasIndex = index;
            updateLetterSpriteScale(_reusedLetter);
            batch->insertQuadFromSprite(_reusedLetter, index);
        }
    }
    return true;
}

// Bitmap fonts scale their glyphs to reach the requested size. Other labels use 1, unless
// _bmFontSize is 0, which hides the letters.
void Label::updateLetterSpriteScale(Sprite* sprite)
{
    if (_currentLabelType == LabelType::BMFONT && _bmFontSize > 0)
        sprite->setScale(_bmfontScale);
    else
        sprite->setScale(std::fabs(_bmFontSize) < FLT_EPSILON ? 0.0f : 1.0f);
}

// Brings sprites already given out by getLetter() into line with the new layout, so callers can
// keep using them after the text changes. Sprites whose index is past the end of the new text are
// removed.
void Label::updateLabelLetters()
{
    for (auto it = _letters.begin(); it != _letters.end();) {
        const int index = it->first;
        Sprite* letter = it->second;
        if (index >= _lengthOfString || index >= static_cast<int>(_lettersInfo.size())) {
            // The iterator moves on before its entry is erased. The base removeChild() is used
            // because the override would search and change _letters during this loop.
            ++it;
            Node::removeChild(letter, true);
            _letters.erase(index);
            continue;
        }
        const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(index)];
        FontLetterDefinition def;
        letterDefinition(info.utf32Char, def);
        const auto page = static_cast<std::size_t>(def.textureId);
        if (page < _batchNodes.size()) {
            letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setTexture(_batchNodes[page]->getTexture());
        }
        if (def.width <= 0 || def.height <= 0 || page >= _batchNodes.size()) {
            letter->setTextureAtlas(nullptr);
        } else {
            letter->setTextureRect(Rect(def.u, def.v, def.width, def.height), false,
                                   Size(def.width, def.height));
            letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
            letter->setAtlasIndex(info.atlasIndex);
        }
        const auto line = static_cast<std::size_t>(info.lineIndex);
        const float lineOffset = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
        // These sprites are placed by their centre, unlike _reusedLetter. With positionX 20, width
        // 10 and a line offset of 5, x becomes 30.
        letter->setPosition(Vec2(info.positionX + def.width / 2 + lineOffset,
                                 info.positionY - def.height / 2 + _letterOffsetY));
        updateLetterSpriteScale(letter);
        ++it;
    }
}

// Creates a letter's sprite on first request, adds it as a child and keeps it in _letters, so
// asking again returns the same sprite. Returns null for an index outside the laid-out text or a
// letter with no quad.
Sprite* Label::getLetter(int letterIndex)
{
    // System-font text has no separate letters, and a pending switch to one would discard the
    // atlas during the update.
    if (_systemFontDirty || _currentLabelType == LabelType::STRING_TEXTURE)
        return nullptr;
    if (_contentDirty)
        updateContent();
    if (_textSprite || letterIndex < 0 || letterIndex >= _lengthOfString ||
        letterIndex >= static_cast<int>(_lettersInfo.size()))
        return nullptr;
    const LetterInfo& info = _lettersInfo[static_cast<std::size_t>(letterIndex)];
    if (!info.valid || info.atlasIndex < 0)
        return nullptr;
    auto found = _letters.find(letterIndex);
    if (found != _letters.end() && found->second)
        return found->second;
    FontLetterDefinition def;
    letterDefinition(info.utf32Char, def);
    const auto page = static_cast<std::size_t>(def.textureId);
    Sprite* letter = nullptr;
    // A glyph with no area, or on a page without a batch, still gets an empty sprite, so the
    // caller has a node to work with.
    if (def.width <= 0 || def.height <= 0 || page >= _batchNodes.size()) {
        letter = LabelLetter::create();
    } else {
        letter = LabelLetter::createWithTexture(_batchNodes[page]->getTexture(),
                                                Rect(def.u, def.v, def.width, def.height));
        if (!letter)
            return nullptr;
        letter->setTextureAtlas(_batchNodes[page]->getTextureAtlas());
        letter->setAtlasIndex(info.atlasIndex);
        const auto line = static_cast<std::size_t>(info.lineIndex);
        const float lineOffset = line < _linesOffsetX.size() ? _linesOffsetX[line] : 0.0f;
        letter->setPosition(Vec2(info.positionX + def.width / 2 + lineOffset,
                                 info.positionY - def.height / 2 + _letterOffsetY));
        letter->setOpacity(_realOpacity);
    }
    if (!letter)
        return nullptr;
    Node::addChild(letter);
    _letters[letterIndex] = letter;
    return letter;
}

// Letters and the underline node are children too, so the label's own pointers to them must go
// with them.
void Label::removeAllChildrenWithCleanup(bool cleanup)
{
    Node::removeAllChildrenWithCleanup(cleanup);
    _letters.clear();
    _underlineNode = nullptr;
}

void Label::removeChild(Node* child, bool cleanup)
{
    if (!child)
        return;
    // The label forgets its pointers before the base call, which may destroy the child. A stale
    // _letters entry would otherwise be used by the next updateLabelLetters().
    if (child == _underlineNode)
        _underlineNode = nullptr;
    for (auto it = _letters.begin(); it != _letters.end(); ++it) {
        if (it->second == child) {
            _letters.erase(it);
            break;
        }
    }
    Node::removeChild(child, cleanup);
}

// --- font-atlas purge and reset ------------------------------------------------------------

void Label::onPurgeFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The sprites outlive the batches released next, so their atlas pointers are cleared.
    // updateLabelLetters() sets them again after the reset.
    for (auto& entry : _letters)
        entry.second->setTextureAtlas(nullptr);
    releaseBatchNodes();
    // The pointer is kept until the reset event so the label knows which
    // atlas it was. A purge of the whole cache has already dropped the
    // cache's hold, so the label's reference cannot be given back there; it
    // is let go once the dispatch that still uses the atlas is over.
    if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
        _fontAtlas->autorelease();
}

// Second half of the purge: reloads the font from the kept config and renews the letters already
// given out.
void Label::onResetFontAtlas(FontAtlas* atlas)
{
    if (!_fontAtlas || _currentLabelType != LabelType::TTF || atlas != _fontAtlas)
        return;
    // The reference was given up during the purge. Nulling the pointer keeps setFontAtlas() from
    // releasing it again or taking a new atlas for the old one.
    _fontAtlas = nullptr;
    // setFontAtlas() overwrites the line height with the atlas's own value, so a height set by the
    // caller is saved and put back. If the font failed to load, reset() has made this a
    // system-font label and the old height is not applied.
    const float lineHeight = _lineHeight;
    setTTFConfig(_fontConfig);
    if (_currentLabelType != LabelType::STRING_TEXTURE)
        setLineHeight(lineHeight);
    // The indices are copied because the first getLetter() call runs the pending layout, which can
    // erase entries from _letters.
    std::vector<int> indices;
    for (auto& entry : _letters)
        indices.push_back(entry.first);
    for (int index : indices)
        getLetter(index);
}

} // namespace e2d
