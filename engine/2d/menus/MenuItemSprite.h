#pragma once
// A menu item that shows one of three image nodes: the normal one, the
// selected one while highlighted (the normal one when there is none) and
// the disabled one while disabled (likewise). Each image is a child
// anchored at (0, 0); the normal image gives the item its size.
// Main thread only.

#include "2d/menus/MenuItem.h"

namespace e2d {

class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite = nullptr);
    static MenuItemSprite* create(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                                  const ccMenuCallback& callback);

    bool initWithNormalSprite(Node* normalSprite, Node* selectedSprite, Node* disabledSprite,
                              const ccMenuCallback& callback);

    // Each setter replaces (and cleans up) the previous image. The normal
    // image cannot double as the selected or the disabled image; giving a
    // setter the image it already holds changes nothing.
    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return _normalImage; }
    Node* getSelectedImage() const { return _selectedImage; }
    Node* getDisabledImage() const { return _disabledImage; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;
    virtual void updateImagesVisibility();

protected:
    MenuItemSprite() = default;
    void replaceImage(Node*& slot, Node* image);

    Node* _normalImage = nullptr;
    Node* _selectedImage = nullptr;
    Node* _disabledImage = nullptr;
};

} // namespace e2d
