/*
 * Shows a string in a bitmap font through one label child. The font name and the text are stored
 * beside the label, because the label can lose both: a failed font load empties it, and
 * resetRender replaces it. Clones are filled from the stored pair through the ordinary setters.
 */
#include "ui/widgets/TextBMFont.h"

#include "2d/text/Label.h"
#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/RefMaking.h"
#include "platform/FileUtils.h"

#include <new>

namespace e2d {
namespace ui {

namespace {
const ObjectFactory::TInfo s_textBMFontType("TextBMFont", &TextBMFont::createInstance);
} // namespace

TextBMFont* TextBMFont::create()
{
    return initAutoreleased(new (std::nothrow) TextBMFont());
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& filename)
{
    TextBMFont* widget = create();
    if (!widget)
        return nullptr;
    // A refused font does not stop creation: the text is still set and the widget returned.
    widget->setFntFile(filename);
    widget->setString(text);
    return widget;
}

Ref* TextBMFont::createInstance()
{
    return TextBMFont::create();
}

void TextBMFont::createRenderers()
{
    _labelRenderer = Label::create();
    addProtectedChild(_labelRenderer, -1, -1);
}

void TextBMFont::setFntFile(const std::string& fileName)
{
    if (fileName.empty())
        return;
    // Tested before the label is touched, since a failed load would empty it.
    if (!FileUtils::getInstance()->isFileExist(fileName)) {
        log("TextBMFont::setFntFile refused: no font file \"%s\"", fileName.c_str());
        return;
    }
    if (!_labelRenderer->setBMFontFilePath(fileName, Vec2::ZERO, 0)) {
        // The label emptied itself: give it back the font it had.
        if (!_fntFileName.empty())
            _labelRenderer->setBMFontFilePath(_fntFileName, Vec2::ZERO, 0);
        return;
    }
    // Stored only after a successful load, so the failure branch above can still name the previous
    // font.
    _fntFileName = fileName;
    labelChanged();
}

void TextBMFont::setString(const std::string& value)
{
    if (setLabelString(value))
        _stringValue = value;
}

void TextBMFont::resetRender()
{
    // Pointers obtained earlier to the old label must not be used after this. The new label has
    // neither font nor text until the setters run again.
    removeProtectedChild(_labelRenderer, true);
    createRenderers();
}

ResourceData TextBMFont::getRenderFile() const
{
    return ResourceData(static_cast<int>(TextureType::LOCAL), _fntFileName, "");
}

void TextBMFont::adaptRenderers()
{
    if (!_labelRendererAdaptDirty)
        return;
    labelBMFontScaleChangedWithSize();
    _labelRendererAdaptDirty = false;
}

void TextBMFont::labelBMFontScaleChangedWithSize()
{
    fitRendererToContentSize(_labelRenderer);
}

Widget* TextBMFont::createCloneInstance()
{
    return TextBMFont::create();
}

void TextBMFont::copyClassProperties(Widget* source)
{
    auto* model = dynamic_cast<TextBMFont*>(source);
    if (!model)
        return;
    // A model without a font passes an empty name, which changes nothing; its text is still
    // copied.
    setFntFile(model->_fntFileName);
    setString(model->_stringValue);
}

} // namespace ui
} // namespace e2d
