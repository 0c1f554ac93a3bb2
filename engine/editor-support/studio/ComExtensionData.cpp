/*
 * Creates the extension-data component and keeps its action tag in a timeline data object that
 * init makes and the destructor releases, and to which both tag accessors forward.
 */
#include "editor-support/studio/ComExtensionData.h"

#include "base/ObjectFactory.h"
#include "editor-support/studio/timeline/ActionTimelineData.h"

#include <new>

namespace studio {

namespace {
const e2d::ObjectFactory::TInfo extensionDataRegistration(ComExtensionData::COMPONENT_NAME,
                                                          &ComExtensionData::createInstance);
}

ComExtensionData::ComExtensionData()
{
    _name = COMPONENT_NAME;
}

ComExtensionData::~ComExtensionData()
{
    if (_timelineData) {
        _timelineData->release();
    }
}

ComExtensionData* ComExtensionData::create()
{
    auto* component = new (std::nothrow) ComExtensionData();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

e2d::Ref* ComExtensionData::createInstance()
{
    return create();
}

bool ComExtensionData::init()
{
    // A second init keeps the existing data and its tag, and takes no extra reference.
    if (!_timelineData) {
        _timelineData = timeline::ActionTimelineData::create(0);
        if (!_timelineData) {
            return false;
        }
        _timelineData->retain();
    }
    return true;
}

void ComExtensionData::onExit()
{
    // A virtual call, so a derived class's onRemove also runs on exit.
    onRemove();
}

void ComExtensionData::setActionTag(int actionTag)
{
    // Needs a successful init first, since the data pointer is null until then.
    _timelineData->setActionTag(actionTag);
}

int ComExtensionData::getActionTag() const
{
    return _timelineData->getActionTag();
}

} // namespace studio
