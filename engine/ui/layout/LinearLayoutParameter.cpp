/*
 * Adds a gravity to the base parameter, range-checked when set, and takes part in cloning through
 * the two hooks that LayoutParameter::clone calls.
 */
#include "ui/layout/LinearLayoutParameter.h"

#include "base/Log.h"

#include <new>

namespace e2d {
namespace ui {

LinearLayoutParameter* LinearLayoutParameter::create()
{
    auto* parameter = new (std::nothrow) LinearLayoutParameter();
    if (!parameter)
        return nullptr;
    parameter->autorelease();
    return parameter;
}

void LinearLayoutParameter::setGravity(LinearGravity gravity)
{
    const auto value = static_cast<std::int32_t>(gravity);
    if (value < static_cast<std::int32_t>(LinearGravity::NONE) ||
        value > static_cast<std::int32_t>(LinearGravity::CENTER_HORIZONTAL)) {
        log("LinearLayoutParameter::setGravity refused: unknown gravity %d", value);
        // The gravity set before stays in force.
        return;
    }
    _linearGravity = gravity;
}

LayoutParameter* LinearLayoutParameter::createCloneInstance()
{
    return LinearLayoutParameter::create();
}

void LinearLayoutParameter::copyProperties(LayoutParameter* model)
{
    LayoutParameter::copyProperties(model);
    // A model of another kind passes on its margin alone, and a null model changes nothing.
    if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
        _linearGravity = linear->_linearGravity;
}

} // namespace ui
} // namespace e2d
