/*
 * Declares the text node together with the state its font setters, layout and drawing share. Font
 * setters choose _currentLabelType and the atlas or system font; text and parameter setters store
 * values and raise _contentDirty or _systemFontDirty. updateContent() is the point where those
 * marks are worked off, filling the letter records, line measures and batches that drawing and
 * getLetter rely on. Getters that return stored records do not lay out, so their answer can be
 * older than the last setter call.
 */
#pragma once
// The text node. Four kinds of font: a TrueType font rasterised into a
// shared glyph atlas, a bitmap font (.fnt), a char-map image, or a system
// font the platform renders into one bitmap. For the first three the text
// becomes letter records, is laid out into lines and written as one quad
// per visible letter into a SpriteBatchNode per atlas page; the batches are
// never visited, the label draws their atlases itself.
//
// Setters never lay out: they mark the content dirty and the layout runs on
// the next visit or size, line or letter query, so any number of changes in
// a frame cost one layout. Main thread only.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "2d/text/LabelProtocol.h"
#include "2d/text/TTFConfig.h"
#include "renderer/CustomCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/Texture2D.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

// Used here only through pointers and references, so their headers are needed in the source files
// alone.
class DrawNode;
class EventListenerCustom;
class FontAtlas;
class GLProgram;
class Sprite;
class SpriteBatchNode;
struct FontLetterDefinition;

// Decides which font fields count: switches on it pick the size to report and the way to change
// it. A new kind needs a case in each of those switches.
enum class LabelType : int { TTF = 0, BMFONT = 1, CHARMAP = 2, STRING_TEXTURE = 3 };
enum class TextHAlignment : int { LEFT = 0, CENTER = 1, RIGHT = 2 };
enum class TextVAlignment : int { TOP = 0, CENTER = 1, BOTTOM = 2 };
// _currLabelEffect holds a single value, OUTLINE or NORMAL after a TrueType font is set. Bold,
// strikethrough, underline and shadow have state of their own, so several can be on together.
enum class LabelEffect : int {
    NORMAL = 0,
    OUTLINE = 1,
    SHADOW = 2,
    GLOW = 3,
    ITALICS = 4,
    BOLD = 5,
    UNDERLINE = 6,
    STRIKETHROUGH = 7,
    ALL = 8,
};

class Label : public Node, public LabelProtocol, public BlendProtocol {
public:
    // SHRINK is refused for char maps, which have no font size to lower. RESIZE_HEIGHT keeps the
    // label height at 0 and forces wrapping on.
    enum class Overflow : int { NONE = 0, CLAMP = 1, SHRINK = 2, RESIZE_HEIGHT = 3 };

    // The layout's result for one character. A fresh record is invalid with atlas index -1, so it
    // points to no quad until the layout has filled it in; check valid before using the index.
    struct LetterInfo {
        char32_t utf32Char = 0;
        bool valid = false;
        float positionX = 0; // left of the letter cell, label space (points)
        float positionY = 0; // top of the letter cell
        int atlasIndex = -1;
        int lineIndex = 0;
    };

    // The creators return an autoreleased label, so a caller that keeps it without adding it to a
    // parent must retain it. They return null when the initialiser fails.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    // maxLineWidth takes effect because the label has no width yet; a later setDimensions
    // overwrites it.
    static Label* createWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                                TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    static Label* createWithBMFont(const std::string& bmfontPath, const std::string& text,
                                   TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                   const Vec2& imageOffset = Vec2::ZERO);
    static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    static Label* createWithCharMap(const std::string& plistFile);

    // The alignments are accepted but not applied by either overload. When calling this on an
    // existing label, use setAlignment.
    bool initWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                     const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                     TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithTTF(const TTFConfig& ttfConfig, const std::string& text,
                     TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);

    ~Label() override;

    // --- fonts -------------------------------------------------------------------
    virtual bool setTTFConfig(const TTFConfig& ttfConfig);
    // The configuration in use, not always the one passed in: fontSize may have been changed by
    // shrinking, and distanceFieldEnabled is false whenever there is an outline.
    virtual const TTFConfig& getTTFConfig() const { return _fontConfig; }
    // A refused path resets the whole label, text included. The same holds for setTTFConfig and
    // the setCharMap overloads.
    virtual bool setBMFontFilePath(const std::string& bmfontFilePath, const Vec2& imageOffset = Vec2::ZERO,
                                   float fontSize = 0);
    const std::string& getBMFontFilePath() const { return _bmFontPath; }
    virtual bool setCharMap(const std::string& charMapFile, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(Texture2D* texture, int itemWidth, int itemHeight, int startCharMap);
    virtual bool setCharMap(const std::string& plistFile);
    // A system font someone chose.
    virtual void setSystemFontName(const std::string& systemFont);
    virtual const std::string& getSystemFontName() const { return _systemFont; }
    // Names the system font, chosen by someone (given) or a stand-in: the
    // label's own, one a widget starts with, or a copy of either. A stand-in
    // that is not installed falls back without a line in the log.
    void nameSystemFont(const std::string& systemFont, bool given);
    bool isSystemFontGiven() const { return _systemFontGiven; }
    virtual void setSystemFontSize(float fontSize);
    virtual float getSystemFontSize() const { return _systemFontSize; }
    // Marks the bitmap as outdated without changing font or size; it is rebuilt later. Giving the
    // label an atlas clears the mark.
    virtual void requestSystemFontRefresh() { _systemFontDirty = true; }

    // --- text and effects ------------------------------------------------------------
    void setString(const std::string& text) override;
    // The text as last set, even when it was not valid UTF-8 and the letters still show the one
    // before.
    const std::string& getString() const override { return _utf8Text; }
    virtual void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    virtual void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                              int blurRadius = 0);
    virtual void enableOutline(const Color4B& outlineColor, int outlineSize = -1);
    virtual void enableGlow(const Color4B& glowColor);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    virtual void disableEffect();
    virtual void disableEffect(LabelEffect effect);
    virtual Color4B getEffectColor() const;
    // Tells only the last single effect; ask isBold(), isStrikethrough(), hasUnderline() and
    // isShadowEnabled() for the others.
    LabelEffect getLabelEffectType() const { return _currLabelEffect; }
    float getOutlineSize() const { return _outlineSize; }
    bool isShadowEnabled() const { return _shadowEnabled; }
    Size getShadowOffset() const { return _shadowOffset; }
    Color4F getShadowColor() const { return _shadowColor4F; }
    float getShadowBlurRadius() const { return 0; }
    bool isBold() const { return _boldEnabled; }
    bool isStrikethrough() const { return _strikethroughEnabled; }
    // The node itself is the flag, so whoever removes the underline must also null the pointer.
    bool hasUnderline() const { return _underlineNode != nullptr; }

    // Lays the text out now when it is dirty.
    virtual void updateContent();
    // The letter at the character index as a sprite that moves its quad;
    // null for the system font, for characters without a glyph and past the
    // end of the text.
    virtual Sprite* getLetter(int letterIndex);

    const BlendFunc& getBlendFunc() const override { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) override;

    virtual void setFontDefinition(const FontDefinition& textDefinition);
    FontDefinition getFontDefinition() const;
    // The label retains the atlas itself. The current label type must fit the atlas before the
    // call, as it decides whether effect and shader are reset.
    virtual void setFontAtlas(FontAtlas* atlas, bool distanceFieldEnabled = false, bool useA8Shader = false);
    FontAtlas* getFontAtlas() const { return _fontAtlas; }

    // --- layout parameters -------------------------------------------------------------
    void setAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);
    TextHAlignment getTextAlignment() const { return _hAlignment; }
    void setHorizontalAlignment(TextHAlignment hAlignment) { setAlignment(hAlignment, _vAlignment); }
    TextHAlignment getHorizontalAlignment() const { return _hAlignment; }
    void setVerticalAlignment(TextVAlignment vAlignment) { setAlignment(_hAlignment, vAlignment); }
    TextVAlignment getVerticalAlignment() const { return _vAlignment; }
    void setLineBreakWithoutSpace(bool breakWithoutSpace);
    // Ignored while the label has a width, which then serves as the line limit.
    void setMaxLineWidth(float maxLineWidth);
    float getMaxLineWidth() const { return _maxLineWidth; }
    // Reloads the bitmap font at this size; for other kinds of label it only records the requested
    // size.
    void setBMFontSize(float fontSize);
    float getBMFontSize() const { return _bmFontSize; }
    void enableWrap(bool enable);
    bool isWrapEnabled() const { return _enableWrap; }
    void setOverflow(Overflow overflow);
    Overflow getOverflow() const { return _overflow; }
    // Goes through setDimensions with the stored height, so it also sets the line limit and can
    // undo shrinking.
    void setWidth(float width) { setDimensions(width, _labelHeight); }
    float getWidth() const { return _labelWidth; }
    // Has no effect in RESIZE_HEIGHT mode, where setDimensions turns any height into 0.
    void setHeight(float height) { setDimensions(_labelWidth, height); }
    float getHeight() const { return _labelHeight; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _labelDimensions; }
    // Lays out first when the content is dirty; for a system font it counts the written line
    // breaks only.
    int getStringNumLines();
    int getStringLength();
    float getLineHeight() const;
    void setLineHeight(float height);
    void setLineSpacing(float height);
    float getLineSpacing() const { return _lineSpacing; }
    void setAdditionalKerning(float space);
    float getAdditionalKerning() const { return _additionalKerning; }
    // Only stores the flag: no dirty mark, hence no new layout.
    void setClipMarginEnabled(bool clipEnabled) { _clipEnabled = clipEnabled; }
    bool isClipMarginEnabled() const { return _clipEnabled; }
    LabelType getLabelType() const { return _currentLabelType; }
    float getRenderingFontSize() const;
    // The records of the last layout. It does not lay out, so after a change call updateContent()
    // first; a reference kept across a layout sees the new records.
    const std::vector<LetterInfo>& getLettersInfo() const { return _lettersInfo; }
    // The bitmap of a system-font label (null for the other kinds).
    Sprite* getTextSprite() const { return _textSprite; }
    // Empty until a layout has built the batches, and emptied again when the atlas changes. The
    // label holds the references, so retain a batch to keep it longer.
    const std::vector<SpriteBatchNode*>& getBatchNodes() const { return _batchNodes; }

    // --- Node overrides ---------------------------------------------------------------
    std::string getDescription() const override;
    void setGlobalZOrder(float globalZOrder) override;
    // May run a layout although it is const, so it is not a cheap read after a change, and it must
    // not be called from within a layout while a dirty mark is still set.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;
    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    void draw(Renderer* renderer, const Mat4& transform, std::uint32_t flags) override;
    void updateDisplayedOpacity(std::uint8_t parentOpacity) override;
    void updateDisplayedColor(const Color3B& parentColor) override;
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _isOpacityModifyRGB; }
    void setCameraMask(std::uint16_t mask, bool applyChildren = true) override;
    void updateColor() override;
    using Node::draw;
    using Node::visit;

protected:
    // Protected, so outside code goes through the creators, which also take care of autorelease.
    explicit Label(TextHAlignment hAlignment = TextHAlignment::LEFT, TextVAlignment vAlignment = TextVAlignment::TOP);

    // Gives up font, text, children and parameters alike; it is the failure path of the font
    // setters as well as part of construction.
    void reset();
    // For changes of size made by the label itself: unlike setTTFConfig it does not record the
    // size as requested.
    bool setTTFConfigInternal(const TTFConfig& ttfConfig);
    bool alignText();
    bool updateQuads();
    void updateLabelLetters();
    void updateLetterSpriteScale(Sprite* sprite);
    void computeHorizontalKernings(const std::u32string& text);
    void releaseBatchNodes();
    // Releases the system font's text sprite and its shadow.
    void releaseSystemFontSprites();
    // The line's alignment offset on x; 0 for a line the layout has not
    // measured.
    float lineOffsetX(int lineIndex) const;
    // Where a letter sprite's centre goes in the label.
    Vec2 letterSpritePosition(const LetterInfo& info, const FontLetterDefinition& def) const;
    // Safe to repeat: it nulls _fontAtlas, and without an atlas it does nothing.
    void giveBackAtlas();
    void restoreFontSize();
    // Acts only when the size in use is at least 1 below the requested one.
    void rescaleWithRequestedFontSize();
    void scaleFontSizeDown(float fontSize);
    void computeStringNumLines();
    void updateShaderProgram();
    void setProgramByName(const char* name);
    void createSpriteForSystemFont(const FontDefinition& fontDef);
    void createShadowSpriteForSystemFont(const FontDefinition& fontDef);
    FontDefinition systemFontDefinition() const;
    void drawTextUnderline();
    void onDraw(const Mat4& transform);
    void onDrawShadow(GLProgram* program, const Color4F& shadowColor);
    void drawAllBatches();
    void updateLetterTransforms();
    bool letterDefinition(char32_t code, FontLetterDefinition& out) const;
    void onPurgeFontAtlas(FontAtlas* atlas);
    void onResetFontAtlas(FontAtlas* atlas);

    // Line layout (LabelLayout.cpp).
    using TokenLength = int (Label::*)(const std::u32string&, int, int) const;
    bool layoutLinesByWord();
    bool layoutLinesByChar();
    // Takes the rule that measures the next token, so breaking by word and by character share one
    // layout routine.
    bool layoutLines(TokenLength tokenLength);
    int wordTokenLength(const std::u32string& text, int start, int length) const;
    // Each character is a token of its own, so a line may break between any two. The arguments are
    // there to match TokenLength.
    int charTokenLength(const std::u32string&, int, int) const { return 1; }
    bool layoutByMode();
    void computeLineOffsets();
    void refreshFontScale();
    void recordSkippedLetter(int index, char32_t code);
    void recordPlacedLetter(const Vec2& position, char32_t code, int index, int line);
    bool textOverflowsHeight() const;
    bool textOverflowsWidth() const;
    // Takes the overflow test as a member pointer, so one shrinking routine serves both height and
    // width.
    void shrinkToFit(bool (Label::*overflows)() const);

    // Set it before calling setFontAtlas, which reads it.
    LabelType _currentLabelType = LabelType::STRING_TEXTURE;
    // Raised by setters whose value really changed; setting an equal value leaves it alone.
    bool _contentDirty = false;
    // The text the lines are counted from. It lags behind _utf8Text when the new text could not be
    // converted.
    std::u32string _utf32Text;
    std::string _utf8Text;
    int _numberOfLines = 0;
    // Kept so that a change of size can load the same font again.
    std::string _bmFontPath;
    TTFConfig _fontConfig;
    float _outlineSize = 0;
    bool _systemFontDirty = false;
    std::string _systemFont = "Helvetica";
    bool _systemFontGiven = false;
    float _systemFontSize = 12;
    // Non-null only while a system font is shown; getLineHeight() uses it to tell that case.
    Sprite* _textSprite = nullptr;
    Sprite* _shadowNode = nullptr;
    // The label holds one reference, taken in setFontAtlas and given up in giveBackAtlas.
    // Assigning it elsewhere would upset that balance.
    FontAtlas* _fontAtlas = nullptr;
    // One reference is held on each; releaseBatchNodes drops them and must run before the atlas
    // goes.
    std::vector<SpriteBatchNode*> _batchNodes;
    std::vector<LetterInfo> _lettersInfo;
    // Created on the first change of atlas and retained, although it is no child of the label. It
    // keeps its own anchor at the top left.
    Sprite* _reusedLetter = nullptr;
    Rect _reusedRect;
    int _lengthOfString = 0;
    // Unscaled; getLineHeight() applies _bmfontScale.
    float _lineHeight = 0;
    float _lineSpacing = 0;
    float _additionalKerning = 0;
    std::vector<int> _horizontalKernings;
    bool _lineBreakWithoutSpaces = false;
    // Equals the label width once setDimensions has changed it; set on its own only while that
    // width is 0.
    float _maxLineWidth = 0;
    // The same values as _labelWidth and _labelHeight. setDimensions writes all three together,
    // and they must not drift apart.
    Size _labelDimensions;
    float _labelWidth = 0;
    float _labelHeight = 0;
    TextHAlignment _hAlignment = TextHAlignment::LEFT;
    TextVAlignment _vAlignment = TextVAlignment::TOP;
    float _textDesiredHeight = 0;
    std::vector<float> _linesWidth;
    // One entry per measured line, looked up by LetterInfo::lineIndex through lineOffsetX(), which
    // answers 0 past the end.
    std::vector<float> _linesOffsetX;
    float _letterOffsetY = 0;
    float _tailoredTopY = 0;
    float _tailoredBottomY = 0;
    LabelEffect _currLabelEffect = LabelEffect::NORMAL;
    Color4F _effectColorF{0, 0, 0, 1};
    Color4B _textColor{255, 255, 255, 255};
    Color4F _textColorF{1, 1, 1, 1};
    QuadCommand _quadCommand;
    CustomCommand _customCommand;
    Mat4 _shadowTransform;
    // -1 is the location OpenGL gives for a uniform a program does not have, and setting a uniform
    // there is ignored.
    GLint _uniformEffectColor = -1;
    GLint _uniformEffectType = -1;
    GLint _uniformTextColor = -1;
    // Set with the atlas by setFontAtlas; an outline switches this and the next flag off.
    bool _useDistanceField = false;
    bool _useA8Shader = false;
    bool _shadowDirty = false;
    bool _shadowEnabled = false;
    Size _shadowOffset;
    Color4F _shadowColor4F;
    Color3B _shadowColor3B;
    std::uint8_t _shadowOpacity = 0;
    float _shadowBlurRadius = 0;
    bool _clipEnabled = false;
    bool _blendFuncDirty = false;
    BlendFunc _blendFunc = BlendFunc::ALPHA_PREMULTIPLIED;
    bool _insideBounds = true;
    bool _isOpacityModifyRGB = false;
    // Letter sprites by character index. The map holds no references of its own: it is cleared
    // after the children are removed.
    std::unordered_map<int, Sprite*> _letters;
    // Both listeners call back into this label, so the destructor must unregister them.
    EventListenerCustom* _purgeTextureListener = nullptr;
    EventListenerCustom* _resetTextureListener = nullptr;
    bool _enableWrap = true;
    // -1 until a bitmap font is set, which stores either the given size or the configured one.
    float _bmFontSize = -1;
    float _bmfontScale = 1;
    Overflow _overflow = Overflow::NONE;
    // The size the label returns to after shrinking; 0 means none was recorded, and then nothing
    // is restored.
    float _requestedFontSize = 0;
    bool _boldEnabled = false;
    DrawNode* _underlineNode = nullptr;
    bool _strikethroughEnabled = false;
    // Glyphs past what a font page's batch can hold are said once per text,
    // not at every layout of it.
    bool _undrawnGlyphsReported = false;
};

} // namespace e2d
