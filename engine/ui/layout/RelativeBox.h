#pragma once
// A Layout fixed at creation to relative arrangement; children added
// afterwards get that arrangement's default layout parameter. It keeps the
// Layout's description and may change its type later like any Layout.

#include "ui/layout/Layout.h"

namespace e2d {
namespace ui {

class RelativeBox : public Layout {
public:
    // Autoreleased; null when initialisation fails.
    static RelativeBox* create();
    static RelativeBox* create(const Size& size);

    bool init() override;
    // init, then the content size.
    virtual bool initWithSize(const Size& size);

protected:
    RelativeBox() = default;
};

} // namespace ui
} // namespace e2d
