#pragma once
// A Layout fixed at creation to vertical arrangement (top to bottom); children added
// afterwards get that arrangement's default layout parameter. It keeps the
// Layout's description and may change its type later like any Layout.

#include "ui/layout/Layout.h"

namespace e2d {
namespace ui {

class VBox : public Layout {
public:
    // Autoreleased; null when initialisation fails.
    static VBox* create();
    static VBox* create(const Size& size);

    bool init() override;
    // init, then the content size.
    virtual bool initWithSize(const Size& size);

protected:
    VBox() = default;
};

} // namespace ui
} // namespace e2d
