/*
 * Shows a string as fixed-size image cells by driving one label child of the widget. setProperty
 * is the full setup: it checks its input, stores all five values and then configures the label,
 * while setString changes the text alone. The stored values are what copyClassProperties replays
 * on a clone, since the label is not copied itself. Scaling is put off until adaptRenderers finds
 * the dirty flag set.
 */
#include "ui/widgets/TextAtlas.h"

#include "2d/text/Label.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"

#include <new>

namespace e2d {
namespace ui {

namespace {
// Constructed during static initialization, which hands the factory the type name and its creator.
const ObjectFactory::TInfo s_textAtlasType("TextAtlas", &TextAtlas::createInstance);
} // namespace

TextAtlas* TextAtlas::create()
{
    return initAutoreleased(new (std::nothrow) TextAtlas());
}

TextAtlas* TextAtlas::create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap)
{
    TextAtlas* text = create();
    if (!text)
        return nullptr;
    // A refused setup still returns the widget, just without character map or text.
    text->setProperty(stringValue, charMapFile, itemWidth, itemHeight, startCharMap);
    return text;
}

Ref* TextAtlas::createInstance()
{
    return TextAtlas::create();
}

void TextAtlas::createRenderers()
{
    _labelRenderer = Label::create();
    _labelRenderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    addProtectedChild(_labelRenderer, -1, -1);
}

void TextAtlas::setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                            int itemHeight, const std::string& startCharMap)
{
    // Both checks come before the first assignment, so a refusal leaves stored values and label in
    // step.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("TextAtlas::setProperty refused: cell %d x %d is empty", itemWidth, itemHeight);
        return;
    }
    if (!FileUtils::getInstance()->isFileExist(charMapFile)) {
        log("TextAtlas::setProperty refused: no character map \"%s\"", charMapFile.c_str());
        return;
    }
    _stringValue = stringValue;
    _charMapFileName = charMapFile;
    _itemWidth = itemWidth;
    _itemHeight = itemHeight;
    _startCharMap = startCharMap;
    // The first byte as a signed char: bytes above 127 come out negative.
    const int start = startCharMap.empty() ? 0 : static_cast<int>(static_cast<signed char>(startCharMap[0]));
    // With a start string of "0" start is 48, and later bytes of that string are not used here.
    _labelRenderer->setCharMap(charMapFile, itemWidth, itemHeight, start);
    _labelRenderer->setString(stringValue);
    labelChanged();
}

void TextAtlas::setString(const std::string& value)
{
    if (setLabelString(value))
        _stringValue = value;
}

const std::string& TextAtlas::getString() const
{
    // Reads the label, while cloning uses _stringValue.
    return _labelRenderer->getString();
}

ResourceData TextAtlas::getRenderFile() const
{
    return ResourceData(static_cast<int>(TextureType::LOCAL), _charMapFileName, "");
}

void TextAtlas::adaptRenderers()
{
    if (!_labelRendererAdaptDirty)
        return;
    labelAtlasScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void TextAtlas::labelAtlasScaleChangedWithSize()
{
    fitRendererToContentSize(_labelRenderer);
}

Widget* TextAtlas::createCloneInstance()
{
    return TextAtlas::create();
}

void TextAtlas::copyClassProperties(Widget* source)
{
    // A model that was never set up still has a 0 x 0 cell, which setProperty would refuse with a
    // log line.
    auto* model = dynamic_cast<TextAtlas*>(source);
    // A model that never had a character map has nothing to copy.
    if (!model || model->_charMapFileName.empty())
        return;
    setProperty(model->_stringValue, model->_charMapFileName, model->_itemWidth, model->_itemHeight,
                model->_startCharMap);
}

} // namespace ui
} // namespace e2d
