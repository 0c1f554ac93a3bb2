/*
 * Holds up to three image children and keeps the one visible that fits the item's state. The image
 * setters swap a child through replaceImage and then let updateImagesVisibility choose from the
 * enabled flag. The highlight is applied by selected() alone, so replacing an image while the item
 * is highlighted brings back the normal or the disabled image.
 */
#include "2d/menus/MenuItemSprite.h"

#include <new>

namespace e2d {

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite)
{
    return create(normalSprite, selectedSprite, disabledSprite, ccMenuCallback());
}

MenuItemSprite* MenuItemSprite::create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                       const ccMenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemSprite();
    if (!item)
        return nullptr;
    item->initWithNormalSprite(normalSprite, selectedSprite, disabledSprite, callback);
    item->autorelease();
    return item;
}

bool MenuItemSprite::initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                          const ccMenuCallback& callback)
{
    initItem(callback);
    setNormalImage(normalSprite);
    setSelectedImage(selectedSprite);
    setDisabledImage(disabledSprite);
    // setNormalImage returns early for an image it already holds, so the size is taken here as
    // well.
    if (_normalImage)
        setContentSize(_normalImage->getContentSize());
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image)
{
    // The slot is a reference to one of the three image members and is overwritten last, because
    // the removal still needs the old pointer. Callers must filter out a non-null image that is
    // already in the slot, or it would be added and then removed.
    if (image) {
        addChild(image);
        image->setAnchorPoint(Vec2(0.0f, 0.0f));
    }
    if (slot)
        removeChild(slot, true);
    slot = image;
}

void MenuItemSprite::setNormalImage(Node* image)
{
    if (image == _normalImage)
        return;
    replaceImage(_normalImage, image);
    if (image)
        setContentSize(image->getContentSize());
    updateImagesVisibility();
}

void MenuItemSprite::setSelectedImage(Node* image)
{
    // A node serving as the normal image is refused: updateImagesVisibility would show it as the
    // normal image and then hide it as the selected one.
    if (image == _normalImage || (image && image == _selectedImage))
        return;
    replaceImage(_selectedImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::setDisabledImage(Node* image)
{
    if (image == _normalImage || (image && image == _disabledImage))
        return;
    replaceImage(_disabledImage, image);
    updateImagesVisibility();
}

void MenuItemSprite::selected()
{
    MenuItem::selected();
    // Without a normal image the highlight changes no visibility, even if there is a selected
    // image.
    if (!_normalImage)
        return;
    if (_disabledImage)
        _disabledImage->setVisible(false);
    if (_selectedImage) {
        _normalImage->setVisible(false);
        _selectedImage->setVisible(true);
    } else {
        _normalImage->setVisible(true);
    }
}

void MenuItemSprite::unselected()
{
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled)
{
    if (_enabled == enabled)
        return;
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility()
{
    // A disabled item without a disabled image falls through and shows the normal one.
    if (!_enabled && _disabledImage) {
        if (_normalImage)
            _normalImage->setVisible(false);
        if (_selectedImage)
            _selectedImage->setVisible(false);
        _disabledImage->setVisible(true);
        return;
    }
    if (_normalImage)
        _normalImage->setVisible(true);
    if (_selectedImage)
        _selectedImage->setVisible(false);
    if (_disabledImage)
        _disabledImage->setVisible(false);
}

} // namespace e2d
