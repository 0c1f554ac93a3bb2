#include "ui/layout/HBox.h"

#include <new>

namespace e2d {
namespace ui {

HBox* HBox::create()
{
    auto* box = new (std::nothrow) HBox();
    if (!box)
        return nullptr;
    if (!box->init()) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

HBox* HBox::create(const Size& size)
{
    auto* box = new (std::nothrow) HBox();
    if (!box)
        return nullptr;
    if (!box->initWithSize(size)) {
        delete box;
        return nullptr;
    }
    box->autorelease();
    return box;
}

bool HBox::init()
{
    if (!Layout::init())
        return false;
    setLayoutType(Type::HORIZONTAL);
    return true;
}

bool HBox::initWithSize(const Size& size)
{
    if (!init())
        return false;
    setContentSize(size);
    return true;
}

} // namespace ui
} // namespace e2d
