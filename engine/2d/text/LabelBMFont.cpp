/*
 * Wraps a Label set up with a bitmap font behind the interface of a separate node. Setters pass
 * their value to _label, and those that can change the layout then copy its size through
 * followLabelSize. initWithString loads the font before anything else, so a bad font file leaves
 * text, width and alignment untouched.
 */
#include "2d/text/LabelBMFont.h"

#include "2d/sprites/Sprite.h"
#include "base/StringUtils.h"

namespace e2d {

LabelBMFont::LabelBMFont()
{
    _label = Label::create();
    // With a zero anchor the inner label's lower left corner sits on this node's origin, so both
    // boxes coincide once the sizes match.
    _label->setAnchorPoint(Vec2::ZERO);
    addChild(_label);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Opacity is not forwarded by a setter of this class; it reaches _label by cascading.
    setCascadeOpacityEnabled(true);
}

LabelBMFont* LabelBMFont::create()
{
    auto* label = new LabelBMFont();
    label->autorelease();
    return label;
}

LabelBMFont* LabelBMFont::create(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    auto* label = new LabelBMFont();
    if (!label->initWithString(str, fntFile, width, alignment, imageOffset)) {
        delete label;
        return nullptr;
    }
    label->autorelease();
    return label;
}

bool LabelBMFont::initWithString(const std::string& str, const std::string& fntFile, float width,
                                 TextHAlignment alignment, const Vec2& imageOffset)
{
    if (!_label->setBMFontFilePath(fntFile, imageOffset, 0))
        return false;
    // Recorded only after the font has loaded, because setFntFile skips a path equal to this one.
    _fntFile = fntFile;
    _label->setMaxLineWidth(width);
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    _label->setString(str);
    followLabelSize();
    return true;
}

void LabelBMFont::setFntFile(const std::string& fntFile, const Vec2& imageOffset)
{
    if (fntFile == _fntFile)
        return;
    _fntFile = fntFile;
    _label->setBMFontFilePath(fntFile, imageOffset, 0);
}

void LabelBMFont::setString(const std::string& newString)
{
    _label->setString(newString);
    followLabelSize();
}

void LabelBMFont::setAlignment(TextHAlignment alignment)
{
    _label->setAlignment(alignment, _label->getVerticalAlignment());
    followLabelSize();
}

void LabelBMFont::setWidth(float width)
{
    _label->setMaxLineWidth(width);
    followLabelSize();
}

void LabelBMFont::setLineBreakWithoutSpace(bool breakWithoutSpace)
{
    _label->setLineBreakWithoutSpace(breakWithoutSpace);
    followLabelSize();
}

const Size& LabelBMFont::getContentSize() const
{
    // Copies the size on every read, since setFntFile, for one, changes the font without doing so.
    const_cast<LabelBMFont*>(this)->followLabelSize();
    return _contentSize;
}

// The tag is taken as a letter index, so the node's own children are not searched by their tags.
Node* LabelBMFont::getChildByTag(int tag) const
{
    return _label->getLetter(tag);
}

void LabelBMFont::setOpacityModifyRGB(bool isOpacityModifyRGB)
{
    _label->setOpacityModifyRGB(isOpacityModifyRGB);
    for (Node* child : _children)
        child->setOpacityModifyRGB(isOpacityModifyRGB);
}

std::string LabelBMFont::getDescription() const
{
    return StringUtils::format("<LabelBMFont | Tag = %d, Label = '%s'>", _tag, _label->getString().c_str());
}

} // namespace e2d
