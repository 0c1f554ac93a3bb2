#pragma once
// A widget that shows a sequence of rich elements: text runs with their own
// font, size, colour and styles, images, nodes of the caller's and forced
// line breaks. Each text piece becomes a Text child and each image an
// ImageView child carrying the run's url (or the image's script parameter)
// as its script parameter; the widget opens no links itself.
//
// Two layouts: with a custom size (ignore size off) the elements wrap into
// lines of the widget's width, by word or by character, aligned left,
// centre or right; while the widget adapts its size to its content, lines
// break only at line-break elements. Layout runs lazily on the next visit
// (or formatText) after an element, the wrap mode, the alignment or the
// ignore-size flag changed; font, colour, spacing and link settings apply
// at the next layout something else causes.
//
// Markup (initWithXML / createWithXML) is a small XML dialect read through
// the engine's SAX parser; see MyXMLVisitor for its tags. Markup is outside
// input: it is refused past kMaxMarkupBytes, past kMaxElements elements and
// past the parser's nesting limit. Main thread only.

#include "base/Value.h"
#include "base/Vector.h"
#include "math/Color3B.h"
#include "math/Color4B.h"
#include "ui/core/Widget.h"
#include "ui/richtext/RichElement.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace e2d {
namespace ui {

class Text;

class RichText : public Widget {
public:
    enum class WrapMode : std::int32_t {
        BY_WORD = 0,
        BY_CHARACTER = 1,
    };
    enum class HorizontalAlignment : std::int32_t {
        LEFT = 0,
        CENTER = 1,
        RIGHT = 2,
    };

    // Markup longer than this is refused.
    static constexpr std::size_t kMaxMarkupBytes = 16u * 1024u;
    // A document that makes more elements than this is refused.
    static constexpr std::size_t kMaxElements = 512;

    // Keys of the defaults map and of the markup's attribute maps; each
    // constant's value is its own name.
    static const std::string KEY_VERTICAL_SPACE;
    static const std::string KEY_WRAP_MODE;
    static const std::string KEY_HORIZONTAL_ALIGNMENT;
    static const std::string KEY_FONT_COLOR_STRING;
    static const std::string KEY_FONT_SIZE;
    static const std::string KEY_FONT_SMALL;
    static const std::string KEY_FONT_BIG;
    static const std::string KEY_FONT_FACE;
    static const std::string KEY_TEXT_BOLD;
    static const std::string KEY_TEXT_ITALIC;
    static const std::string KEY_TEXT_LINE;
    static const std::string VALUE_TEXT_LINE_NONE;
    static const std::string VALUE_TEXT_LINE_DEL;
    static const std::string VALUE_TEXT_LINE_UNDER;
    static const std::string KEY_TEXT_STYLE;
    static const std::string VALUE_TEXT_STYLE_NONE;
    static const std::string VALUE_TEXT_STYLE_OUTLINE;
    static const std::string VALUE_TEXT_STYLE_SHADOW;
    static const std::string VALUE_TEXT_STYLE_GLOW;
    static const std::string KEY_TEXT_OUTLINE_COLOR;
    static const std::string KEY_TEXT_OUTLINE_SIZE;
    static const std::string KEY_TEXT_SHADOW_COLOR;
    static const std::string KEY_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_TEXT_GLOW_COLOR;
    static const std::string KEY_URL;
    static const std::string KEY_ANCHOR_FONT_COLOR_STRING;
    static const std::string KEY_ANCHOR_TEXT_BOLD;
    static const std::string KEY_ANCHOR_TEXT_ITALIC;
    static const std::string KEY_ANCHOR_TEXT_LINE;
    static const std::string KEY_ANCHOR_TEXT_STYLE;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_COLOR;
    static const std::string KEY_ANCHOR_TEXT_OUTLINE_SIZE;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_COLOR;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_WIDTH;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_OFFSET_HEIGHT;
    static const std::string KEY_ANCHOR_TEXT_SHADOW_BLUR_RADIUS;
    static const std::string KEY_ANCHOR_TEXT_GLOW_COLOR;

    // Autoreleased; null when init fails.
    static RichText* create();
    // Null when the markup is refused.
    static RichText* createWithXML(const std::string& xml, const ValueMap& defaults = ValueMap());

    ~RichText() override;

    // --- widget overrides ---------------------------------------------------------
    std::string getDescription() const override { return "RichText"; }
    bool init() override;
    // Stores the value for the pieces of the next layout; draws nothing itself.
    void setBackGroundColorEnable(bool enable) override;
    void setBackGroundColor(const Color3B& color) override;
    void setBackGroundColorExpandSize(int width, int height) override;
    void setBackGroundColorOpacity(std::uint8_t opacity) override;
    const Color3B& getBackGroundColor() const override;
    void ignoreContentAdaptWithSize(bool ignore) override;

    // (Re)fills the widget from markup wrapped in a font tag made of the
    // defaults. False when the markup is refused; elements read before a
    // syntax error stay.
    bool initWithXML(const std::string& xml, const ValueMap& defaults = ValueMap());

    // --- elements ------------------------------------------------------------------
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    void removeElement(int index);
    void removeElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return _richElements; }

    // --- settings ------------------------------------------------------------------
    void setVerticalSpace(float space);
    void setWrapMode(WrapMode wrapMode);
    WrapMode getWrapMode() const;
    void setHorizontalAlignment(HorizontalAlignment alignment);
    HorizontalAlignment getHorizontalAlignment() const;
    void setFontColor(const std::string& color);
    std::string getFontColor();
    Color3B getFontColor3B();
    void setFontSize(float size);
    float getFontSize();
    void setFontFace(const std::string& face);
    std::string getFontFace();
    void setAnchorFontColor(const std::string& color);
    std::string getAnchorFontColor();
    Color3B getAnchorFontColor3B();
    void setAnchorTextBold(bool enable);
    bool isAnchorTextBoldEnabled();
    void setAnchorTextItalic(bool enable);
    bool isAnchorTextItalicEnabled();
    void setAnchorTextDel(bool enable);
    bool isAnchorTextDelEnabled();
    void setAnchorTextUnderline(bool enable);
    bool isAnchorTextUnderlineEnabled();
    void setAnchorTextOutline(bool enable, const Color3B& outlineColor = Color3B(255, 255, 255), int outlineSize = -1);
    bool isAnchorTextOutlineEnabled();
    Color3B getAnchorTextOutlineColor3B();
    int getAnchorTextOutlineSize();
    void setAnchorTextShadow(bool enable, const Color3B& shadowColor = Color3B(0, 0, 0),
                             const Size& offset = Size(2.0f, -2.0f), int blurRadius = 0);
    bool isAnchorTextShadowEnabled();
    Color3B getAnchorTextShadowColor3B();
    Size getAnchorTextShadowOffset();
    int getAnchorTextShadowBlurRadius();
    void setAnchorTextGlow(bool enable, const Color3B& glowColor = Color3B(255, 255, 255));
    bool isAnchorTextGlowEnabled();
    Color3B getAnchorTextGlowColor3B();
    // Stores the known keys of the map, converted to their types.
    void setDefaults(const ValueMap& defaults);
    // Always empty: the settings are read one by one through the getters.
    ValueMap getDefaults() const;

    // "#rgb", "#rrggbb" or "#rrggbbaa" (the first character is skipped, the
    // alpha dropped); any other length is white, digits that do not parse 0.
    static Color3B color3BWithString(const std::string& color);
    static std::string stringWithColor3B(const Color3B& color3b);
    static std::string stringWithColor4B(const Color4B& color4b);

    // --- layout --------------------------------------------------------------------
    // Rebuilds the pieces when something changed since the last layout.
    void formatText();
    // Widest line and total height of the last wrapped layout.
    float getRealWidth() const { return _realWidth; }
    float getRealHeight() const { return _realHeight; }

protected:
    RichText();

    void createRenderers() override {}
    void adaptRenderers() override;

    // Layout steps (RichTextLayout.cpp).
    struct TextRun;
    void layoutTextElement(const TextRun& run);
    void layoutImageElement(const std::string& filePath, int width, int height, const std::string& luaParam);
    void layoutCustomNode(Node* node);
    void startNewLine();
    // How many characters of the text stay on the current line. The piece
    // shows the first `shown` characters of the text, which overflow the
    // line (all of them, or a prefix that already does).
    int findWordCut(Text* piece, const std::string& text, int shown);
    int findCharCut(Text* piece, const std::string& text, int shown);
    // A styled piece with the background settings and the url, or null.
    Text* makeTextPiece(const TextRun& run, const std::string& text);
    void copyBackgroundSettings(Widget* piece) const;
    void placeRenderers();
    void alignLine(const Vector<Node*>& line, float lineWidth);
    float trimLineEnd(const Vector<Node*>& line);
    void pushToLastLine(Node* node);

    // Whether more elements may still be added by the markup being read.
    bool markupHasRoom() const { return _richElements.size() < kMaxElements; }
    friend class MyXMLVisitor;

    bool _formatTextDirty = true;
    Vector<RichElement*> _richElements;
    std::vector<Vector<Node*>> _elementRenders;
    float _leftSpaceWidth = 0.0f;
    ValueMap _defaults;
    float _realHeight = 0.0f;
    float _realWidth = 0.0f;
};

} // namespace ui
} // namespace e2d
