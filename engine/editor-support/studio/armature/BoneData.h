#pragma once
// A bone of an armature in its rest state, with the displays it can show.

#include "base/Vector.h"
#include "editor-support/studio/armature/BaseData.h"
#include "editor-support/studio/armature/DisplayData.h"

#include <string>

namespace studio {

class BoneData : public BaseData {
public:
    static BoneData* create();

    BoneData() = default;
    ~BoneData() override = default;

    virtual bool init() { return true; }

    void addDisplayData(DisplayData* displayData);
    // Null for an index outside the list.
    DisplayData* getDisplayData(int index);

    // Unique in its armature.
    std::string name;
    // Empty for a root bone.
    std::string parentName;
    e2d::Vector<DisplayData*> displays;
};

} // namespace studio
