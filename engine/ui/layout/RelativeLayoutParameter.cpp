/*
 * Creates, checks and copies the relative placement settings of a widget: createCloneInstance
 * supplies a fresh parameter, and copyProperties fills one from a model, base part first, then the
 * relative part when the model is of this kind.
 */
#include "ui/layout/RelativeLayoutParameter.h"

#include "base/Log.h"

#include <new>

namespace e2d {
namespace ui {

RelativeLayoutParameter* RelativeLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) RelativeLayoutParameter();
    if (!parameter)
        return nullptr;
    parameter->autorelease();
    return parameter;
}

void RelativeLayoutParameter::setAlign(RelativeAlign align)
{
    const auto value = static_cast<std::int32_t>(align);
    // A cast can put a value without an enumerator into the enum, so the range is tested on the
    // integer; -1 or 22 leaves the previous align in place.
    if (value < static_cast<std::int32_t>(RelativeAlign::NONE) ||
        value > static_cast<std::int32_t>(RelativeAlign::LOCATION_BELOW_RIGHTALIGN)) {
        log("RelativeLayoutParameter::setAlign refused: unknown align %d", value);
        return;
    }
    _relativeAlign = align;
}

LayoutParameter* RelativeLayoutParameter::createCloneInstance()
{
    return RelativeLayoutParameter::create();
}

void RelativeLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model)) {
        _relativeAlign = relative->_relativeAlign;
        _relativeLayoutName = relative->_relativeLayoutName;
        _relativeWidgetName = relative->_relativeWidgetName;
    }
}

} // namespace ui
} // namespace e2d
