#pragma once
// A Layout fixed at creation to horizontal arrangement (left to right); children added
// afterwards get that arrangement's default layout parameter. It keeps the
// Layout's description and may change its type later like any Layout.

#include "ui/layout/Layout.h"

namespace e2d {
namespace ui {

class HBox : public Layout {
public:
    // Autoreleased; null when initialisation fails.
    static HBox* create();
    static HBox* create(const Size& size);

    bool init() override;
    // init, then the content size.
    virtual bool initWithSize(const Size& size);

protected:
    HBox() = default;
};

} // namespace ui
} // namespace e2d
