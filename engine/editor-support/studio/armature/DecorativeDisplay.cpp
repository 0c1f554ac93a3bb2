#include "editor-support/studio/armature/DecorativeDisplay.h"

#include "editor-support/studio/armature/ColliderDetector.h"

#include <new>

namespace studio {

namespace {
template <typename T> void replaceRetained(T*& field, T* value)
{
    if (field == value) {
        return;
    }
    if (value) {
        value->retain();
    }
    if (field) {
        field->release();
    }
    field = value;
}
} // namespace

DecorativeDisplay* DecorativeDisplay::create()
{
    auto* display = new (std::nothrow) DecorativeDisplay();
    if (display && display->init()) {
        display->autorelease();
        return display;
    }
    delete display;
    return nullptr;
}

DecorativeDisplay::~DecorativeDisplay()
{
    setDisplay(nullptr);
    setDisplayData(nullptr);
    setColliderDetector(nullptr);
}

void DecorativeDisplay::setDisplay(e2d::Node* display)
{
    replaceRetained(_display, display);
}

void DecorativeDisplay::setDisplayData(DisplayData* data)
{
    replaceRetained(_displayData, data);
}

void DecorativeDisplay::setColliderDetector(ColliderDetector* detector)
{
    replaceRetained(_colliderDetector, detector);
}

} // namespace studio
