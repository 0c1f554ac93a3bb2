/*
 * Holds what one display entry shows. Every setter hands its field to assignRetained, and the
 * destructor empties the entry through those same setters, so references are taken and dropped
 * along one path.
 */
#include "editor-support/studio/armature/DecorativeDisplay.h"

#include "base/RefMaking.h"
#include "editor-support/studio/armature/ColliderDetector.h"

#include <new>

namespace studio {

DecorativeDisplay* DecorativeDisplay::create()
{
    auto* display = new (std::nothrow) DecorativeDisplay();
    if (display && display->init()) {
        display->autorelease();
        return display;
    }
    // Reached with null when allocation failed, which delete accepts, or with an object whose init
    // returned false.
    delete display;
    return nullptr;
}

DecorativeDisplay::~DecorativeDisplay()
{
    // Setting null gives up the entry's reference. Inside a destructor these virtual calls run
    // this class's versions, not an override's.
    setDisplay(nullptr);
    setDisplayData(nullptr);
    setColliderDetector(nullptr);
}

void DecorativeDisplay::setDisplay(e2d::Node* display)
{
    e2d::assignRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    e2d::assignRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    e2d::assignRetained(_colliderDetector, detector);
}

} // namespace studio
