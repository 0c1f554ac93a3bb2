/*
 * Builds the controller component, directly or through the object factory, and has its owner
 * node's update scheduled from both the add and the enter hook, so whichever runs with an owner
 * set makes the request.
 */
#include "editor-support/studio/ComController.h"

#include "2d/core/Node.h"
#include "base/ObjectFactory.h"

#include <new>

namespace studio {

namespace {
const e2d::ObjectFactory::TInfo controllerRegistration("ComController", &ComController::createInstance);
}

ComController::ComController()
{
    _name = COMPONENT_NAME;
}

ComController::~ComController() = default;

ComController* ComController::create()
{
    auto* component = new (std::nothrow) ComController();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    // Also reached with null when allocation failed; deleting null does nothing.
    delete component;
    return nullptr;
}

e2d::Ref* ComController::createInstance()
{
    return create();
}

void ComController::onEnter()
{
    if (_owner)
        _owner->scheduleUpdate();
}

void ComController::onAdd()
{
    if (_owner)
        _owner->scheduleUpdate();
}

} // namespace studio
