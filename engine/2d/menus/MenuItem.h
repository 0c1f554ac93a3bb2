#pragma once
// A node that a Menu can highlight (selected), un-highlight (unselected) and
// activate, and that can be disabled. Activation calls the item's callback
// and, for items of the Lua script engine, sends the menu-clicked script
// event (the script bridge calls the item's tap handler). The base item
// shows nothing; the label, sprite and toggle kinds build on it.
// Main thread only.

#include "2d/core/Node.h"

#include <functional>

namespace e2d {

using ccMenuCallback = std::function<void(Ref*)>;

class MenuItem : public Node {
public:
    ~MenuItem() override;

    // "<MenuItem | tag = %d>" for every item kind.
    std::string getDescription() const override;

    // Nothing when disabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual bool isEnabled() const { return _enabled; }
    virtual void setEnabled(bool enabled);
    virtual bool isSelected() const { return _selected; }

    void setCallback(const ccMenuCallback& callback) { _callback = callback; }
    // The item's box in its parent's space (anchor point applied).
    Rect rect() const;

protected:
    MenuItem() = default;
    // The steps every kind's initialiser shares: centred anchor, the
    // callback, not selected and enabled.
    void initItem(const ccMenuCallback& callback);

    bool _selected = false;
    bool _enabled = false;
    ccMenuCallback _callback;
};

} // namespace e2d
