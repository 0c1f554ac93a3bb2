/*
 * Turns image file names and sprite frames into the sprite nodes a sprite item shows for its
 * states. The create overloads that take file names, and init, all end in initWithNormalImage,
 * which makes up to three sprites and hands them to initWithNormalSprite. The frame setters wrap a
 * frame in a sprite and go through the inherited image setters, which replace the old child.
 */
#include "2d/menus/MenuItemImage.h"

#include "2d/sprites/Sprite.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

namespace {
Node* menuImageSprite(const std::string& fileName)
{
    // An empty name gives a null node without a load attempt. The two-name create relies on this:
    // it passes an empty third name, so a disabled item goes on showing its normal image.
    return fileName.empty() ? nullptr : Sprite::create(fileName);
}
} // namespace

MenuItemImage* MenuItemImage::create()
{
    return initAutoreleased(new (std::nothrow) MenuItemImage());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage)
{
    return create(normalImage, selectedImage, std::string(), ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage)
{
    return create(normalImage, selectedImage, disabledImage, ccMenuCallback());
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const ccMenuCallback& callback)
{
    auto* item = new (std::nothrow) MenuItemImage();
    if (!item)
        return nullptr;
    item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback);
    item->autorelease();
    return item;
}

bool MenuItemImage::init()
{
    return initWithNormalImage(std::string(), std::string(), std::string(), ccMenuCallback());
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const ccMenuCallback& callback)
{
    return initWithNormalSprite(menuImageSprite(normalImage), menuImageSprite(selectedImage),
                                menuImageSprite(disabledImage), callback);
}

void MenuItemImage::setNormalSpriteFrame(SpriteFrame* frame)
{
    // A null frame removes the normal sprite but leaves the item at its former size.
    setNormalImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setSelectedSpriteFrame(SpriteFrame* frame)
{
    setSelectedImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

void MenuItemImage::setDisabledSpriteFrame(SpriteFrame* frame)
{
    setDisabledImage(frame ? Sprite::createWithSpriteFrame(frame) : nullptr);
}

} // namespace e2d
