#pragma once
// The component layout readers attach to every node they read: the editor's
// free custom-property text and the node's action tag, by which an action
// timeline finds the node its timelines animate. Registered with the object
// factory under its component name. Main thread only.

#include "2d/core/Component.h"

#include <string>

namespace studio {

namespace timeline {
class ActionTimelineData;
}

class ComExtensionData : public e2d::Component {
public:
    static constexpr const char* COMPONENT_NAME = "ComExtensionData";

    // Autoreleased; null when allocation or init fails.
    static ComExtensionData* create();
    // The object factory's creator.
    static e2d::Ref* createInstance();

    ~ComExtensionData() override;

    bool init() override;

    void onEnter() override {}
    void onExit() override;
    void onAdd() override {}
    void onRemove() override {}

    virtual void setCustomProperty(const std::string& customProperty) { _customProperty = customProperty; }
    virtual std::string getCustomProperty() const { return _customProperty; }

    virtual void setActionTag(int actionTag);
    virtual int getActionTag() const;

protected:
    ComExtensionData();

    std::string _customProperty;
    timeline::ActionTimelineData* _timelineData = nullptr; // retained
};

} // namespace studio
