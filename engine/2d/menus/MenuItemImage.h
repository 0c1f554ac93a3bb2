#pragma once
// A sprite item whose images are sprites made from image files or sprite
// frames. An empty file name, or a file that cannot be loaded, gives no
// image for that state. Main thread only.

#include "2d/menus/MenuItemSprite.h"

namespace e2d {

class SpriteFrame;

class MenuItemImage : public MenuItemSprite {
public:
    // An item without images.
    static MenuItemImage* create();
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const ccMenuCallback& callback);

    bool init() override;
    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const ccMenuCallback& callback);

    void setNormalSpriteFrame(SpriteFrame* frame);
    void setSelectedSpriteFrame(SpriteFrame* frame);
    void setDisabledSpriteFrame(SpriteFrame* frame);

protected:
    MenuItemImage() = default;
};

} // namespace e2d
