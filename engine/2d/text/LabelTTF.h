/*
 * Settings live in the inner label: setters pass them on, and the getters for text, font,
 * alignment and blending read them back from there. What the outer node holds itself is a copy of
 * the size, a flag saying that copy may be stale, and storage for the last font definition asked
 * for. A new setter that can alter the text's extent has to raise that flag too.
 */
#pragma once
// The older system-font text node: a plain node that owns one system-font
// Label as its child and forwards to it. Its content size follows the
// inner label.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "2d/text/Label.h"
#include "2d/text/LabelProtocol.h"

#include <string>

namespace e2d {

class LabelTTF : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelTTF* create();
    // Centres lines by default, while initWithString defaults to LEFT, so leaving the alignment
    // out gives different layouts through the two.
    static LabelTTF* create(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::CENTER,
                            TextVAlignment vAlignment = TextVAlignment::TOP);
    static LabelTTF* createWithFontDefinition(const std::string& text, const FontDefinition& textDefinition);

    bool initWithString(const std::string& text, const std::string& fontName, float fontSize,
                        const Size& dimensions = Size::ZERO, TextHAlignment hAlignment = TextHAlignment::LEFT,
                        TextVAlignment vAlignment = TextVAlignment::TOP);
    bool initWithStringAndTextDefinition(const std::string& text, const FontDefinition& textDefinition);

    void setString(const std::string& text) override;
    const std::string& getString() const override { return _renderLabel->getString(); }
    void setBlendFunc(const BlendFunc& blendFunc) override { _renderLabel->setBlendFunc(blendFunc); }
    const BlendFunc& getBlendFunc() const override { return _renderLabel->getBlendFunc(); }
    virtual void setFlippedX(bool flippedX);
    virtual void setFlippedY(bool flippedY);

    void setTextDefinition(const FontDefinition& theDefinition);
    const FontDefinition& getTextDefinition();
    // The updateTexture argument of the effect and fill colour methods has no influence; the
    // change goes to the inner label either way.
    void enableShadow(const Size& shadowOffset, float shadowOpacity, float shadowBlur, bool updateTexture = true);
    void disableShadow(bool updateTexture = true);
    void enableStroke(const Color3B& strokeColor, float strokeSize, bool updateTexture = true);
    void disableStroke(bool updateTexture = true);
    void setFontFillColor(const Color3B& tintColor, bool updateTexture = true);
    TextHAlignment getHorizontalAlignment() const { return _renderLabel->getHorizontalAlignment(); }
    void setHorizontalAlignment(TextHAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return _renderLabel->getVerticalAlignment(); }
    void setVerticalAlignment(TextVAlignment verticalAlignment);
    const Size& getDimensions() const { return _renderLabel->getDimensions(); }
    void setDimensions(const Size& dim);
    float getFontSize() const { return _renderLabel->getSystemFontSize(); }
    void setFontSize(float fontSize);
    const std::string& getFontName() const { return _renderLabel->getSystemFontName(); }
    void setFontName(const std::string& fontName);
    // Changes made directly on this label don't raise _contentDirty. The outer size then catches
    // up at the next getContentSize or getBoundingBox call, or at the visit after a setter that
    // raises the flag.
    Label* getRenderLabel() const { return _renderLabel; }

    void visit(Renderer* renderer, const Mat4& parentTransform, std::uint32_t parentFlags) override;
    // Refreshes the stored size before returning it, so a reference taken earlier also shows the
    // new value.
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override;
    std::string getDescription() const override;
    using Node::visit;

protected:
    LabelTTF();

    // Set once in the constructor and used without null checks, so it has to stay a child for this
    // node's whole life.
    Label* _renderLabel = nullptr;
    // True from a size-affecting setter until the next visit.
    bool _contentDirty = false;
    // Backs the reference returned by getTextDefinition; it isn't the source of the label's
    // settings.
    FontDefinition _fontDefinition;
};

} // namespace e2d
