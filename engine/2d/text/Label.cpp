/*
 * Creates labels, binds them to a font and records the text and layout parameters that a later
 * layout reads. A creator builds the label and runs an initialiser that picks the font first and
 * sets the text, where one is given, last. A font setter gets an atlas from FontAtlasCache, sets
 * _currentLabelType and hands the atlas to setFontAtlas; with no atlas the label falls back
 * through reset() to an empty system-font label. Changed text or layout values raise
 * _contentDirty, which size and line queries turn into a call of updateContent(). Font resizing
 * compares _requestedFontSize, the size asked for, with getRenderingFontSize(), the size in use.
 */
#include "2d/text/Label.h"

#include "2d/core/Director.h"
#include "2d/draw/DrawNode.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteBatchNode.h"
#include "2d/text/FontAtlas.h"
#include "2d/text/FontAtlasCache.h"
#include "2d/text/FontFNT.h"
#include "2d/text/LabelLetter.h"
#include "base/Log.h"
#include "base/StringUtils.h"
#include "base/events/EventCustom.h"
#include "base/events/EventDispatcher.h"
#include "base/events/EventListenerCustom.h"
#include "platform/FileUtils.h"
#include "renderer/TextureAtlas.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

namespace e2d {

namespace {

// new, the initialiser, then autorelease; null (and the label destroyed)
// when the initialiser fails.
template <typename Init> Label* labelCreateWith(Label* label, Init&& init)
{
    // The label arrives already built because the constructor is protected: the static creators
    // may call it, this free function may not.
    if (!label)
        return nullptr;
    // Deleting directly is right here, as the label has not been autoreleased yet and no pool
    // holds it.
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
    // reset() also puts the alignments back to LEFT and TOP, so the constructor arguments must be
    // stored after it.
    reset();
    _hAlignment = hAlignment;
    _vAlignment = vAlignment;
    if (_eventDispatcher) {
        // Both listeners capture this, so they must not outlive the label; the destructor takes
        // them off the dispatcher.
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

// Lets go of what the label holds in dependency order: child nodes first, then the batches, then
// the atlas they draw from. The listeners go whether or not there was an atlas.
Label::~Label()
{
    if (_fontAtlas) {
        Node::removeAllChildrenWithCleanup(true);
        if (_reusedLetter) {
            _reusedLetter->release();
            _reusedLetter = nullptr;
        }
        releaseBatchNodes();
        giveBackAtlas();
    }
    // Reached with a sprite still set only when the label has no atlas at this point, for instance
    // after setFontAtlas(nullptr) replaced one; the branch above nulls the pointer to prevent a
    // second release.
    if (_reusedLetter)
        _reusedLetter->release();
    if (_eventDispatcher) {
        if (_purgeTextureListener)
            _eventDispatcher->removeEventListener(_purgeTextureListener);
        if (_resetTextureListener)
            _eventDispatcher->removeEventListener(_resetTextureListener);
    }
    releaseSystemFontSprites();
}

Label* Label::create()
{
    return labelCreateWith(new Label(), [](Label*) { return true; });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment)
{
    return labelCreateWith(new Label(hAlignment, vAlignment), [&](Label* label) {
        label->setSystemFontName(font);
        label->setSystemFontSize(fontSize);
        // With the default Size::ZERO this changes nothing, since a fresh label already has width
        // and height 0.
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
    return labelCreateWith(new Label(hAlignment, TextVAlignment::TOP),
                           [&](Label* label) { return label->initWithTTF(ttfConfig, text, hAlignment, maxLineWidth); });
}

Label* Label::createWithBMFont(const std::string& bmfontPath, const std::string& text, TextHAlignment hAlignment,
                               int maxLineWidth, const Vec2& imageOffset)
{
    // The font comes first: a refused font ends the initialiser before any text is set, and
    // labelCreateWith then destroys the label.
    return labelCreateWith(new Label(hAlignment, TextVAlignment::TOP), [&](Label* label) {
        if (!label->setBMFontFilePath(bmfontPath, imageOffset, 0))
            return false;
        label->setMaxLineWidth(static_cast<float>(maxLineWidth));
        label->setString(text);
        return true;
    });
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    return labelCreateWith(
        new Label(), [&](Label* label) { return label->setCharMap(charMapFile, itemWidth, itemHeight, startCharMap); });
}

Label* Label::createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap)
{
    return labelCreateWith(
        new Label(), [&](Label* label) { return label->setCharMap(texture, itemWidth, itemHeight, startCharMap); });
}

Label* Label::createWithCharMap(const std::string& plistFile)
{
    return labelCreateWith(new Label(), [&](Label* label) { return label->setCharMap(plistFile); });
}

namespace {

// Whether a font file can be read; when not (not found, a FIFO, a folder, a
// broken link, too large), one line names it and why, and the label is
// refused before the font reader would add lines of its own.
bool fontFileReadable(const std::string& fontFilePath)
{
    const std::string why = FileUtils::getInstance()->refusalOf(fontFilePath);
    if (why.empty())
        return true;
    log("Label::initWithTTF refused: font file '%s': %s", fontFilePath.c_str(), why.c_str());
    return false;
}

} // namespace

// The alignment arguments are not read: createWithTTF has already given them to the constructor.
// An unreadable file fails the initialiser before the cache is asked for an atlas.
bool Label::initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                        const Size& dimensions, TextHAlignment /*hAlignment*/, TextVAlignment /*vAlignment*/)
{
    if (!fontFileReadable(fontFilePath))
        return false;
    TTFConfig config(fontFilePath, fontSize, GlyphSet::DYNAMIC);
    if (setTTFConfig(config)) {
        setDimensions(dimensions.width, dimensions.height);
        setString(text);
    }
    return true;
}

// Here a refused configuration fails the initialiser too, so createWithTTF returns null. The
// alignment is not read, as the constructor has it already.
bool Label::initWithTTF(const TTFConfig& ttfConfig, const std::string& text, TextHAlignment /*hAlignment*/,
                        int maxLineWidth)
{
    if (!fontFileReadable(ttfConfig.fontFilePath))
        return false;
    if (!setTTFConfig(ttfConfig))
        return false;
    setMaxLineWidth(static_cast<float>(maxLineWidth));
    setString(text);
    return true;
}

// Brings the label back to an empty system-font label in "Helvetica" at size 12. It runs from the
// constructor and from each font setter that gets no atlas, so a failed font change also loses the
// text, dimensions, alignment, effects and requested size. Callers that want to go on must set
// them again.
void Label::reset()
{
    releaseSystemFontSprites();
    // The children go before the maps and pointers that refer to them are cleared. _underlineNode
    // and _letters are emptied without a release, so they must not be taken as owning references.
    Node::removeAllChildrenWithCleanup(true);
    _underlineNode = nullptr;
    if (_reusedLetter) {
        _reusedLetter->release();
        _reusedLetter = nullptr;
    }
    _letters.clear();
    // Batches are released before the atlas is given back, the same order as in setFontAtlas and
    // the destructor.
    releaseBatchNodes();
    _lettersInfo.clear();
    giveBackAtlas();

    _currentLabelType = LabelType::STRING_TEXTURE;
    // Not dirty, because an empty label has nothing to lay out; the next setter that changes a
    // value marks it again.
    _contentDirty = false;
    _utf32Text.clear();
    _utf8Text.clear();
    _numberOfLines = 0;
    _bmFontPath.clear();
    _fontConfig = TTFConfig();
    _outlineSize = 0;
    _systemFontDirty = false;
    _systemFont = "Helvetica";
    _systemFontGiven = false;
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
    _bmFontSize = -1;
    _bmfontScale = 1;
    _overflow = Overflow::NONE;
    _requestedFontSize = 0;
    _boldEnabled = false;
    _strikethroughEnabled = false;
    _undrawnGlyphsReported = false;
    Node::setColor(Color3B(255, 255, 255));
    Node::setRotationSkewX(0);
}

// Drops the label's one reference on each batch and empties the list, so a second call does
// nothing.
void Label::releaseBatchNodes()
{
    for (SpriteBatchNode* batch : _batchNodes)
        batch->release();
    _batchNodes.clear();
}

// One rule for every kind of label: the atlas goes back through the cache
// while the cache holds it; one the cache has dropped (a purge of the whole
// cache) is held by its labels alone, so the label's reference is released
// here.
void Label::giveBackAtlas()
{
    if (_fontAtlas) {
        if (!FontAtlasCache::releaseFontAtlas(_fontAtlas))
            _fontAtlas->release();
        _fontAtlas = nullptr;
    }
}

// --- fonts ----------------------------------------------------------------------------

bool Label::setTTFConfig(const TTFConfig& ttfConfig)
{
    // Remembered apart from _fontConfig.fontSize, which shrinking may lower. It is stored before
    // the call, so a failure, which runs reset(), leaves it at 0.
    _requestedFontSize = ttfConfig.fontSize;
    return setTTFConfigInternal(ttfConfig);
}

// Applies a configuration without touching the requested size on success, which lets
// scaleFontSizeDown and restoreFontSize change the size in use while the size asked for stays
// known.
bool Label::setTTFConfigInternal(const TTFConfig& ttfConfig)
{
    FontAtlas* atlas = FontAtlasCache::getFontAtlasTTF(ttfConfig);
    if (!atlas) {
        log("Label::setTTFConfig refused: no atlas for font '%s'", ttfConfig.fontFilePath.c_str());
        reset();
        return false;
    }
    // Must be set before setFontAtlas, which resets the effect and picks the shader itself for
    // types other than TTF. For TTF that is left to the lines below, once the outline is known.
    _currentLabelType = LabelType::TTF;
    setFontAtlas(atlas, ttfConfig.distanceFieldEnabled, true);
    _fontConfig = ttfConfig;
    // An outline and a distance field exclude each other: from outline size 1 up, the field is
    // switched off in the stored configuration as well as in the drawing flags, whatever the
    // caller asked for.
    if (_fontConfig.outlineSize >= 1) {
        _fontConfig.distanceFieldEnabled = false;
        _useDistanceField = false;
        _useA8Shader = false;
        _currLabelEffect = LabelEffect::OUTLINE;
    } else {
        _currLabelEffect = LabelEffect::NORMAL;
    }
    // Runs after the effect and both flags are settled. The style switches follow and are applied
    // again each time a configuration is set, including on a mere change of size.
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

// A fontSize of 0 means the size written in the font; a positive one overrides it; a negative one
// leaves _bmFontSize as it was. An empty path is refused without asking the cache.
bool Label::setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset, float fontSize)
{
    FontAtlas* atlas = bmfontFilePath.empty() ? nullptr : FontAtlasCache::getFontAtlasFNT(bmfontFilePath, imageOffset);
    if (!atlas) {
        // Logged before reset(): setBMFontSize and the rescaling methods pass _bmFontPath itself
        // by reference, and reset() clears it.
        log("Label::setBMFontFilePath refused: no bitmap font from '%s'", bmfontFilePath.c_str());
        reset();
        return false;
    }
    if (std::fabs(fontSize) < FLT_EPSILON) {
        if (auto* font = dynamic_cast<FontFNT*>(atlas->getFont())) {
            // The configured size is in pixels of the font image, so it is divided by the content
            // scale factor: size 32 at factor 2 gives 16. A factor of 0 or less counts as 1.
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

bool Label::setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap)
{
    FontAtlas* atlas = charMapFile.empty()
                           ? nullptr
                           : FontAtlasCache::getFontAtlasCharMap(charMapFile, itemWidth, itemHeight, startCharMap);
    if (!atlas) {
        log("Label::setCharMap refused: no char map from '%s'", charMapFile.c_str());
        reset();
        return false;
    }
    // The type comes before setFontAtlas, which reads it to decide whether to reset the effect and
    // shader. The other two overloads keep the same order.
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

// Swaps the atlas and keeps one reference on the new one. Passing null drops the atlas but leaves
// the line height and dirty mark alone.
void Label::setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled, bool useA8Shader)
{
    if (atlas)
        _systemFontDirty = false;
    // With the atlas already in use nothing below runs: no dirty mark, no new line height, no
    // change of the two shader flags. Callers that need a new layout anyway must set _contentDirty
    // themselves, as setBMFontSize does.
    if (atlas == _fontAtlas)
        return;
    // Taken before the old atlas is given back, so the new one is already held while the cache
    // does its releasing.
    if (atlas)
        atlas->retain();
    if (_fontAtlas) {
        releaseBatchNodes();
        giveBackAtlas();
    }
    _fontAtlas = atlas;
    if (!_reusedLetter) {
        _reusedLetter = Sprite::create();
        _reusedLetter->setOpacityModifyRGB(_isOpacityModifyRGB);
        _reusedLetter->retain();
        // Anchored at its top left corner, which matches LetterInfo, where a position is the left
        // and top of the letter cell.
        _reusedLetter->setAnchorPoint(Vec2(0, 1));
    }
    if (_fontAtlas) {
        // A new atlas brings its own line height, so a value from setLineHeight lasts only until
        // the next change of atlas.
        _lineHeight = _fontAtlas->getLineHeight();
        _contentDirty = true;
        _systemFontDirty = false;
    }
    _useDistanceField = distanceFieldEnabled;
    _useA8Shader = useA8Shader;
    if (_currentLabelType != LabelType::TTF) {
        _currLabelEffect = LabelEffect::NORMAL;
        updateShaderProgram();
    }
}

void Label::setSystemFontName(const std::string& systemFont)
{
    nameSystemFont(systemFont, true);
}

void Label::nameSystemFont(const std::string& systemFont, bool given)
{
    _systemFontGiven = given;
    if (systemFont == _systemFont)
        return;
    _systemFont = systemFont;
    // Naming a different system font turns a label of another kind into a system-font label; the
    // bitmap itself is made later.
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

void Label::setSystemFontSize(float fontSize)
{
    if (_systemFontSize == fontSize)
        return;
    _systemFontSize = fontSize;
    _requestedFontSize = fontSize;
    _currentLabelType = LabelType::STRING_TEXTURE;
    _systemFontDirty = true;
}

// --- text and layout parameters ------------------------------------------------------------

void Label::setString(const std::string& text)
{
    // Setting the same text again costs nothing and causes no layout.
    if (text == _utf8Text)
        return;
    _utf8Text = text;
    _contentDirty = true;
    _undrawnGlyphsReported = false;
    std::u32string utf32;
    // On invalid UTF-8 getString() returns the new text while _utf32Text, and so
    // getStringLength(), still describe the old one.
    if (StringUtils::UTF8ToUTF32(_utf8Text, utf32))
        _utf32Text = utf32;
    else
        log("Label::setString: the text is not valid UTF-8; the previous letters stay");
}

void Label::setDimensions(float width, float height)
{
    // In this mode the height follows from the text, so a given height is ignored: (200, 50) is
    // stored as (200, 0).
    if (_overflow == Overflow::RESIZE_HEIGHT)
        height = 0;
    if (height == _labelHeight && width == _labelWidth)
        return;
    _labelWidth = width;
    _labelHeight = height;
    _labelDimensions = Size(width, height);
    // The width is also the wrapping width. After setDimensions(200, 50) the line limit is 200,
    // and setMaxLineWidth is ignored until the width is 0 again.
    _maxLineWidth = width;
    _contentDirty = true;
    // The text may have been shrunk for the old box. Going back to the requested size lets the
    // next layout judge the new box afresh, so text can also grow again.
    if (_overflow == Overflow::SHRINK && _requestedFontSize > 0)
        restoreFontSize();
}

void Label::setMaxLineWidth(float maxLineWidth)
{
    // An explicit label width wins over a line limit.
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
    // A system-font label has its text in one bitmap and no line height of its own. Otherwise the
    // atlas height is scaled: 40 at a bitmap font scale of 0.5 gives 20.
    return _textSprite ? 0.0f : _lineHeight * _bmfontScale;
}

void Label::setAdditionalKerning(float space)
{
    // Spacing between letters needs separate letters, so it is ignored for a system font. Choose
    // the font before calling this.
    if (_currentLabelType == LabelType::STRING_TEXTURE)
        return;
    if (_additionalKerning != space) {
        _additionalKerning = space;
        _contentDirty = true;
    }
}

void Label::enableWrap(bool enable)
{
    // RESIZE_HEIGHT depends on wrapping, which setOverflow turns on, so the switch is locked in
    // that mode.
    if (enable == _enableWrap || _overflow == Overflow::RESIZE_HEIGHT)
        return;
    _enableWrap = enable;
    // The flag is stored first, because this call may lay the text out at once.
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
    // Runs while _overflow still holds the old mode. Leaving SHRINK this way, setDimensions can
    // therefore still restore the font size if the dimensions change.
    if (overflow == Overflow::RESIZE_HEIGHT) {
        setDimensions(_labelDimensions.width, 0);
        if (!_enableWrap) {
            _enableWrap = true;
            rescaleWithRequestedFontSize();
        }
    }
    _overflow = overflow;
    // The new mode must already be stored, since the rescale may run a layout under it.
    rescaleWithRequestedFontSize();
    _contentDirty = true;
}

void Label::setBMFontSize(float fontSize)
{
    if (_currentLabelType == LabelType::BMFONT) {
        setBMFontFilePath(_bmFontPath, Vec2::ZERO, fontSize);
        // The cache may hand back the atlas already in use, and setFontAtlas then returns without
        // a dirty mark, so the new size needs one from here.
        _contentDirty = true;
    }
    _requestedFontSize = fontSize;
}

int Label::getStringLength()
{
    // Counts code points, not bytes: one accented letter stored as two UTF-8 bytes counts as 1.
    _lengthOfString = static_cast<int>(_utf32Text.length());
    return _lengthOfString;
}

int Label::getStringNumLines()
{
    if (_contentDirty)
        updateContent();
    // No line layout backs the bitmap of a system font, so its lines are counted from the text;
    // the other kinds use the number kept in _numberOfLines.
    if (_currentLabelType == LabelType::STRING_TEXTURE)
        computeStringNumLines();
    return _numberOfLines;
}

// Counts the line breaks written in the text, not those made by wrapping.
void Label::computeStringNumLines()
{
    if (_utf32Text.empty()) {
        _numberOfLines = 0;
        return;
    }
    int lines = 1;
    // The last character is left out, so a closing line break opens no further line: "a\nb" gives
    // 2, "a\n" gives 1. Writing i + 1 on the left avoids subtracting from an unsigned length.
    for (std::size_t i = 0; i + 1 < _utf32Text.length(); ++i)
        if (_utf32Text[i] == U'\n')
            ++lines;
    _numberOfLines = lines;
}

const Size& Label::getContentSize() const
{
    // The layout is deferred, so a const size query may have to run it. The cast keeps the
    // signature of Node while the label updates itself.
    if (_systemFontDirty || _contentDirty)
        const_cast<Label*>(this)->updateContent();
    return _contentSize;
}

Rect Label::getBoundingBox() const
{
    // Called for its effect: it brings the content size up to date before Node works out the box.
    getContentSize();
    return Node::getBoundingBox();
}

std::string Label::getDescription() const
{
    // The fixed part with the longest int takes 37 characters and fits; the text, of any length,
    // is appended outside the buffer.
    char head[64];
    std::snprintf(head, sizeof(head), "<Label | Tag = %d, Label = >", _tag);
    return head + _utf8Text;
}

// --- font-size bookkeeping --------------------------------------------------------------------

float Label::getRenderingFontSize() const
{
    // The size in use, which may be below the requested one after shrinking. A char map has no
    // font size, so its line height stands in.
    switch (_currentLabelType) {
    case LabelType::TTF:
        return _fontConfig.fontSize;
    case LabelType::STRING_TEXTURE:
        return _systemFontSize;
    case LabelType::BMFONT:
        return _bmFontSize;
    case LabelType::CHARMAP:
        return getLineHeight();
    }
    return 0;
}

// Puts the requested size back without laying out. setDimensions, its caller here, makes sure that
// size is above 0.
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

// Despite the name of the method it calls, this raises the size. Requested 24 with 20 in use
// differs by 4, so 24 is set again; 23.5 in use differs by less than 1 and is left.
void Label::rescaleWithRequestedFontSize()
{
    if (_requestedFontSize - getRenderingFontSize() >= 1)
        scaleFontSizeDown(_requestedFontSize);
}

// Sets the size in use, up or down, and normally lays out at once, so a caller can test the result
// straight away.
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
        // setBMFontFilePath takes 0 as "use the configured size", which would make the text large
        // instead of tiny. So 0 becomes 0.1, and the layout is left to the next query or visit.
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

} // namespace e2d
