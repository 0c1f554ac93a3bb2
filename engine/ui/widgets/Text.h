#pragma once
// A label as a widget: it joins layouts, touch and cloning. A font name that
// names an existing file is used as a TrueType font file, anything else as a
// platform font name; an empty name takes the director's global
// configuration value "DEFAULT_FONT_NAME". With a custom size the label is laid out in that
// area and scaled to it; pressing may grow the label by a fixed offset.
// Main thread only.

#include "2d/text/Label.h"
#include "ui/widgets/LabelWidget.h"

#include <cstdint>
#include <string>

namespace e2d {
namespace ui {

class Text : public LabelWidget {
public:
    enum class Type : std::int32_t {
        SYSTEM = 0,
        TTF = 1,
    };

    // Autoreleased; null when init fails.
    static Text* create();
    static Text* create(const std::string& textContent, const std::string& fontName, float fontSize);
    static Ref* createInstance();

    ~Text() override = default;

    std::string getDescription() const override { return "Text"; }
    bool init() override;
    virtual bool init(const std::string& textContent, const std::string& fontName, float fontSize);

    // The size the text needs without a text area.
    virtual Size getAutoRenderSize();
    virtual Color4B getOutlineColor() const;
    virtual Sprite* getLetter(int index);

    // --- text and font -------------------------------------------------------------
    void setString(const std::string& text);
    const std::string& getString() const;
    void setFontName(const std::string& name);
    const std::string& getFontName() const { return _fontName; }
    // Non-finite or negative sizes are refused with a log line.
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    Type getType() const { return _type; }
    void setTextAreaSize(const Size& size);
    const Size& getTextAreaSize() const;
    void setTextHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getTextHorizontalAlignment() const;
    void setTextVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getTextVerticalAlignment() const;
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const;
    void setTouchScaleChangeEnabled(bool enabled) { _touchScaleChangeEnabled = enabled; }
    bool isTouchScaleChangeEnabled() const { return _touchScaleChangeEnabled; }

    // --- effects, forwarded to the label -----------------------------------------------
    void enableShadow(const Color4B& shadowColor = Color4B(0, 0, 0, 255), const Size& offset = Size(2, -2),
                      int blurRadius = 0);
    void enableOutline(const Color4B& outlineColor, int outlineSize = 1);
    // Only a font-file text glows.
    void enableGlow(const Color4B& glowColor);
    void disableEffect();
    void disableEffect(LabelEffect effect);
    void enableItalics();
    void enableBold();
    void enableUnderline();
    void enableStrikethrough();
    bool isShadowEnabled() const;
    Size getShadowOffset() const;
    float getShadowBlurRadius() const;
    Color4B getShadowColor() const;
    Color4B getEffectColor() const;
    int getOutlineSize() const;
    LabelEffect getLabelEffectType() const;

    Label* getLabelRenderer() const { return _labelRenderer; }

protected:
    Text() = default;

    void createRenderers() override;
    void showNormalState() override;
    void showPressedState() override;
    void showDisabledState() override {}
    void adaptRenderers() override;
    Widget* createCloneInstance() override;
    void copyClassProperties(Widget* source) override;
    // setFontName, with given false for a copy of a stand-in that no one named.
    void applyFontName(const std::string& name, bool given);

    bool _touchScaleChangeEnabled = false;
    float _normalScaleValueX = 1.0f;
    float _normalScaleValueY = 1.0f;
    std::string _fontName = "Thonburi";
    float _fontSize = 10.0f;
    float _onSelectedScaleOffset = 0.2f;
    Type _type = Type::SYSTEM;
};

} // namespace ui
} // namespace e2d
