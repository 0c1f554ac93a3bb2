#pragma once
// A menu item that shows one label node (any node; text is set through
// LabelProtocol when the node has it). While selected it zooms to 1.2 times
// its resting scale; while disabled it shows the disabled colour and gets
// its own colour back when enabled again. Main thread only.

#include "2d/menus/MenuItem.h"
#include "math/Color3B.h"

namespace e2d {

class MenuItemLabel : public MenuItem {
public:
    // Tag of the zoom action that selection runs on the item.
    static constexpr int kZoomActionTag = static_cast<int>(0xE2D05002u);

    static MenuItemLabel* create(Node* label);
    static MenuItemLabel* create(Node* label, const ccMenuCallback& callback);

    ~MenuItemLabel() override;

    bool initWithLabel(Node* label, const ccMenuCallback& callback);

    // The new label becomes a child anchored at (0, 0) and gives the item
    // its size; the old one is removed and cleaned up.
    void setLabel(Node* label);
    Node* getLabel() const { return _label; }
    void setString(const std::string& text);
    std::string getString() const;
    const Color3B& getDisabledColor() const { return _disabledColor; }
    void setDisabledColor(const Color3B& color) { _disabledColor = color; }

    // Stops the zoom and snaps back to the resting scale before the callback.
    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

    Color3B _colorBackup = Color3B(0, 0, 0);
    float _originalScale = 0.0f;
    Color3B _disabledColor = Color3B(0, 0, 0);
    Node* _label = nullptr;
};

} // namespace e2d
