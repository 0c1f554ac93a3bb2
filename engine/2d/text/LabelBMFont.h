/*
 * Presents a Label through the older node interface while keeping almost no state of its own.
 * Text, colour, blending and letters are read from or written to _label, so a change made directly
 * through getRenderLabel shows up here too. The constructor creates _label, and the forwarding
 * methods use it without a null check, so it must stay a live child for the node's whole life.
 */
#pragma once
// The older bitmap-font text node: owns one bitmap-font Label as its child
// and forwards to it; its content size follows the inner label.

#include "2d/core/BlendProtocol.h"
#include "2d/core/Node.h"
#include "2d/text/Label.h"
#include "2d/text/LabelProtocol.h"

#include <string>

namespace e2d {

class LabelBMFont : public Node, public LabelProtocol, public BlendProtocol {
public:
    static LabelBMFont* create();
    // Null when the font file gives no bitmap font.
    static LabelBMFont* create(const std::string& str, const std::string& fntFile, float width = 0,
                               TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    bool initWithString(const std::string& str, const std::string& fntFile, float width = 0,
                        TextHAlignment alignment = TextHAlignment::LEFT, const Vec2& imageOffset = Vec2::ZERO);

    // Does nothing when the path equals the current one, even if imageOffset differs.
    void setFntFile(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO);
    const std::string& getFntFile() const { return _fntFile; }

    void setString(const std::string& newString) override;
    const std::string& getString() const override { return _label->getString(); }
    virtual void setAlignment(TextHAlignment alignment);
    virtual void setWidth(float width);
    virtual void setLineBreakWithoutSpace(bool breakWithoutSpace);
    void setBlendFunc(const BlendFunc& blendFunc) override { _label->setBlendFunc(blendFunc); }
    const BlendFunc& getBlendFunc() const override { return _label->getBlendFunc(); }
    virtual Sprite* getLetter(int index) { return _label->getLetter(index); }
    Label* getRenderLabel() const { return _label; }

    std::string getDescription() const override;
    const Size& getContentSize() const override;
    Rect getBoundingBox() const override { return Node::getBoundingBox(); }
    Node* getChildByTag(int tag) const override;
    // Goes to the inner label alone; this node's own colour is left as it was.
    void setColor(const Color3B& color) override { _label->setColor(color); }
    void setOpacityModifyRGB(bool isOpacityModifyRGB) override;
    bool isOpacityModifyRGB() const override { return _label->isOpacityModifyRGB(); }

protected:
    LabelBMFont();

    // Calls the Node version explicitly, so the copied size lands in _contentSize, which
    // getContentSize returns.
    void followLabelSize() { Node::setContentSize(_label->getContentSize()); }

    // Last path given to initWithString with success or to setFntFile; used to skip a repeated
    // setFntFile.
    std::string _fntFile;
    // Set once in the constructor and held through the child list.
    Label* _label = nullptr;
};

} // namespace e2d
