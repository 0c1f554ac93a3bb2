/*
 * Creates layout parameters and clones them in two virtual steps: createCloneInstance makes a
 * fresh object, then copyProperties fills it, so a subclass with fields of its own has to override
 * both.
 */
#include "ui/layout/LayoutParameter.h"

#include <new>

namespace e2d {
namespace ui {

const Margin Margin::ZERO;

LayoutParameter* LayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LayoutParameter();
    if (!parameter)
        return nullptr;
    parameter->autorelease();
    return parameter;
}

LayoutParameter* LayoutParameter::clone()
{
    LayoutParameter* copy = createCloneInstance();
    if (copy)
        copy->copyProperties(this);
    return copy;
}

LayoutParameter* LayoutParameter::createCloneInstance()
{
    return LayoutParameter::create();
}

void LayoutParameter::copyProperties(LayoutParameter* model)
{
    if (model)
        _margin = model->_margin;
}

} // namespace ui
} // namespace e2d
