/*
 * Keeps the widget's content size and its single label in step, with the label as the only store
 * of the text.
 */
#include "ui/widgets/LabelWidget.h"

#include "2d/text/Label.h"

namespace e2d {
namespace ui {

Node* LabelWidget::getVirtualRenderer()
{
    return _labelRenderer;
}

Size LabelWidget::getVirtualRendererSize() const
{
    return _labelRenderer ? _labelRenderer->getContentSize() : Size::ZERO;
}

void LabelWidget::onContentSizeChanged()
{
    Widget::onContentSizeChanged();
    _labelRendererAdaptDirty = true;
}

int LabelWidget::getStringLength()
{
    return _labelRenderer->getStringLength();
}

bool LabelWidget::setLabelString(const std::string& text)
{
    if (text == _labelRenderer->getString())
        return false;
    _labelRenderer->setString(text);
    labelChanged();
    return true;
}

void LabelWidget::labelChanged()
{
    // Read after setString, so it measures the new text; a custom-sized widget still needs the new
    // fit.
    updateContentSizeWithTextureSize(_labelRenderer->getContentSize());
    _labelRendererAdaptDirty = true;
}

} // namespace ui
} // namespace e2d
