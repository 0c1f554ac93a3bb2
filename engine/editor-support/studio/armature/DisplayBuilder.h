#pragma once
// Builds a bone's display from its data (sprite skins, nested armatures,
// particle systems) and moves the shown display along with its bone every
// frame.

#include "editor-support/studio/armature/DecorativeDisplay.h"
#include "editor-support/studio/armature/DisplayData.h"

#include <string>

namespace e2d {
class ParticleSystem;
}

namespace studio {

class Armature;
class Bone;
class Skin;

class DisplayBuilder {
public:
    // Copies the data into a new object of its kind on the entry, then
    // builds the display.
    static void addDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* data);
    static void addSprite(Bone* bone, DecorativeDisplay* entry, DisplayData* data);
    static void addArmature(Bone* bone, DecorativeDisplay* entry, DisplayData* data);
    static void addParticle(Bone* bone, DecorativeDisplay* entry, DisplayData* data);

    static void buildDisplay(Bone* bone, DecorativeDisplay* entry);
    // The sprite frame "<display name without extension>.png"; an entry
    // without node when the frame cache does not hold it.
    static void buildSprite(Bone* bone, DecorativeDisplay* entry);
    static void buildArmature(Bone* bone, DecorativeDisplay* entry);
    static void buildParticle(Bone* bone, DecorativeDisplay* entry);
    // Anchor and collision contours of the texture data of that name.
    static void prepareSprite(Bone* bone, DecorativeDisplay* entry, const std::string& displayName, Skin* skin);

    static void followBone(Bone* bone, float dt, bool dirty);
    static void followBoneParticle(Bone* bone, e2d::ParticleSystem* system, float dt);
    static void followBoneArmature(Bone* bone, Armature* armature, float dt);
};

} // namespace studio
