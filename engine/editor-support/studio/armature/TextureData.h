#pragma once
// One texture (sprite frame) of an armature's sprite sheets: its size, its
// anchor as fractions of that size, and its collision contours.

#include "base/Vector.h"
#include "editor-support/studio/armature/ContourData.h"

#include <string>

namespace studio {

class TextureData : public e2d::Ref {
public:
    static TextureData* create();

    TextureData() = default;
    ~TextureData() override = default;

    virtual bool init() { return true; }

    void addContourData(ContourData* contourData);
    // Null for an index outside the list.
    ContourData* getContourData(int index);

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f;
    float pivotY = 0.5f;
    std::string name;
    e2d::Vector<ContourData*> contours;
};

} // namespace studio
