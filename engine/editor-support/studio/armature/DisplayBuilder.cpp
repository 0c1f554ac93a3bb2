/*
 * Turns display data into the node a bone shows, then keeps that node in step with the bone.
 * addDisplay puts a copy of the data on the entry and buildDisplay uses the data already there;
 * both pick a branch by displayType and meet in the build method of that kind, which leaves its
 * node, or null, on the entry. At frame time followBone asks the bone's DisplayManager for the
 * shown node, moves or updates it by kind, and then places its collision detector. The methods are
 * static and keep no state of their own, so what lasts sits in the entry.
 */
#include "editor-support/studio/armature/DisplayBuilder.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDataManager.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayManager.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"
#include "platform/SafeName.h"

namespace studio {

void DisplayBuilder::addDisplay(Bone* bone, DecorativeDisplay* entry, DisplayData* data)
{
    if (!entry || !data) {
        return;
    }
    // A kind outside these three falls through to the default and leaves the entry as it was, with
    // its former data and node.
    switch (data->displayType) {
    case CS_DISPLAY_SPRITE:
        addSprite(bone, entry, data);
        break;
    case CS_DISPLAY_ARMATURE:
        addArmature(bone, entry, data);
        break;
    case CS_DISPLAY_PARTICLE:
        addParticle(bone, entry, data);
        break;
    default:
        break;
    }
}

void DisplayBuilder::addSprite(Bone* bone, DecorativeDisplay* entry, DisplayData* data)
{
    // The entry gets its own object, so setting fields on the caller's data later does not change
    // this display. If creation fails, the entry keeps its former data and node.
    SpriteDisplayData* copy = SpriteDisplayData::create();
    if (!copy) {
        return;
    }
    copy->copy(data);
    entry->setDisplayData(copy);
    buildSprite(bone, entry);
}

void DisplayBuilder::addArmature(Bone* bone, DecorativeDisplay* entry, DisplayData* data)
{
    ArmatureDisplayData* copy = ArmatureDisplayData::create();
    if (!copy) {
        return;
    }
    copy->copy(data);
    entry->setDisplayData(copy);
    buildArmature(bone, entry);
}

void DisplayBuilder::addParticle(Bone* bone, DecorativeDisplay* entry, DisplayData* data)
{
    ParticleDisplayData* copy = ParticleDisplayData::create();
    if (!copy) {
        return;
    }
    copy->copy(data);
    // The data must be on the entry before the build step, which reads the file name from there
    // and not from a parameter.
    entry->setDisplayData(copy);
    buildParticle(bone, entry);
}

void DisplayBuilder::buildDisplay(Bone* bone, DecorativeDisplay* entry)
{
    // Unlike addDisplay, this makes no copy: the node is built from whatever data object the entry
    // already holds.
    if (!entry || !entry->getDisplayData()) {
        return;
    }
    switch (entry->getDisplayData()->displayType) {
    case CS_DISPLAY_SPRITE:
        buildSprite(bone, entry);
        break;
    case CS_DISPLAY_ARMATURE:
        buildArmature(bone, entry);
        break;
    case CS_DISPLAY_PARTICLE:
        buildParticle(bone, entry);
        break;
    default:
        break;
    }
}

void DisplayBuilder::buildSprite(Bone* bone, DecorativeDisplay* entry)
{
    DisplayData* data = entry->getDisplayData();
    // The extension is replaced, not kept: "arm/head.psd" becomes "arm/head" and then the frame
    // "arm/head.png". An empty name gives a skin without a frame.
    const std::string name = DisplayData::changeDisplayToTexture(data->displayName);
    Skin* skin = name.empty() ? Skin::create() : Skin::createWithSpriteFrameName(name + ".png");
    entry->setDisplay(skin);
    if (!skin) {
        return;
    }
    skin->setBone(bone);
    prepareSprite(bone, entry, data->displayName, skin);
    Armature* armature = bone ? bone->getArmature() : nullptr;
    if (armature) {
        ArmatureData* armatureData = armature->getArmatureData();
        auto* spriteData = dynamic_cast<SpriteDisplayData*>(data);
        // Where the placement comes from depends on the data version: from COMBINED_DATA_VERSION
        // on it is the display's own skinData, before that it is the bone's data. An armature
        // without data counts as the older kind.
        if (armatureData && armatureData->dataVersion >= COMBINED_DATA_VERSION) {
            if (spriteData) {
                skin->setPlacement(&spriteData->skinData);
            }
        } else {
            // The bone cannot be null here, because the armature was obtained from it.
            skin->setPlacement(bone->getBoneData());
        }
    }
}

void DisplayBuilder::buildArmature(Bone* bone, DecorativeDisplay* entry)
{
    // Passing the bone ties the nested armature to its host. The result replaces the entry's
    // former node even when it is null.
    entry->setDisplay(Armature::create(entry->getDisplayData()->displayName, bone));
}

void DisplayBuilder::buildParticle(Bone* bone, DecorativeDisplay* entry)
{
    // The name comes from an armature file: it may only name a file under
    // the search paths.
    const std::string& file = entry->getDisplayData()->displayName;
    if (!e2d::isSafeRelativeName(file)) {
        e2d::log("DisplayBuilder: particle file '%s' of bone '%s' is not a plain relative name; not shown",
                 file.c_str(), bone ? bone->getName().c_str() : "");
        // Clearing the node matters when an entry is rebuilt: otherwise it would go on showing the
        // node of its former data.
        entry->setDisplay(nullptr);
        return;
    }
    e2d::ParticleSystemQuad* system = e2d::ParticleSystemQuad::create(file);
    if (system) {
        DisplayManager::detachDisplayNode(system);
        if (bone && bone->getArmature()) {
            // The system gets the armature as parent but is not added to its children.
            // detachDisplayNode has a branch for this one-way link.
            system->setParent(bone->getArmature());
        }
    }
    entry->setDisplay(system);
}

void DisplayBuilder::prepareSprite(Bone* bone, DecorativeDisplay* entry, const std::string& displayName, Skin* skin)
{
    const std::string textureName = DisplayData::changeDisplayToTexture(displayName);
    TextureData* texture = ArmatureDataManager::getInstance()->getTextureData(textureName);
    // Without texture data the skin keeps its anchor and the entry its detector.
    if (!texture) {
        return;
    }
    if (skin) {
        skin->setAnchorPoint(e2d::Vec2(texture->pivotX, texture->pivotY));
    }
    // A detector is made only for a texture that has contours, so code that uses it has to accept
    // null.
    if (!texture->contours.empty()) {
        ColliderDetector* detector = ColliderDetector::create(bone);
        if (detector) {
            detector->addContours(texture->contours);
            entry->setColliderDetector(detector);
        }
    }
}

// Needs a bone that has a display manager. Sprites are left alone while the bone is not dirty, but
// particles and nested armatures go on in every call, since they have time of their own to advance
// by dt.
void DisplayBuilder::followBone(Bone* bone, float dt, bool dirty)
{
    DisplayManager* displays = bone->getDisplayManager();
    e2d::Node* node = displays->getDisplayRenderNode();
    if (!node) {
        return;
    }
    switch (displays->getDisplayRenderNodeType()) {
    case CS_DISPLAY_SPRITE:
        if (!dirty) {
            return;
        }
        // Sprite displays are always skins (DisplayManager gives any
        // other node a plain display kind).
        static_cast<Skin*>(node)->updateArmatureTransform();
        break;
    case CS_DISPLAY_PARTICLE:
        followBoneParticle(bone, static_cast<e2d::ParticleSystem*>(node), dt);
        break;
    case CS_DISPLAY_ARMATURE:
        followBoneArmature(bone, static_cast<Armature*>(node), dt);
        break;
    // A plain node has no placement logic of its own, so it takes the bone's transform on top of
    // its own.
    default: {
        const e2d::Mat4 transform = bone->getNodeToArmatureTransform();
        node->setAdditionalTransform(&transform);
        break;
    }
    }

    DecorativeDisplay* entry = displays->getCurrentEntry();
    ColliderDetector* detector = entry ? entry->getColliderDetector() : nullptr;
    // The detector is placed at the node's anchor, not at its origin, so the translation in m[12]
    // and m[13] is overwritten. With a pure translation of (2, 1) and an anchor at (8, 4) in
    // points, the detector lands at (10, 5). This must follow the switch above, which may just
    // have moved the node.
    if (dirty && detector) {
        e2d::Mat4 t = node->getNodeToParentTransform();
        const e2d::Vec2 anchor = e2d::pointApplyTransform(node->getAnchorPointInPoints(), t);
        t.m[12] = anchor.x;
        t.m[13] = anchor.y;
        Armature* armature = bone->getArmature();
        // Multiplying by the armature's transform on the left takes the result from armature space
        // to the space of the armature's parent.
        detector->updateTransform(armature ? armature->getNodeToParentTransform() * t : t);
    }
}

void DisplayBuilder::followBoneParticle(Bone* bone, e2d::ParticleSystem* system, float dt)
{
    BaseData pose;
    // The matrix is split into a pose because a particle system is driven through its position and
    // scale properties here. The pose's other parts are not passed on.
    PoseMath::matrixToPose(bone->getNodeToArmatureTransform(), &pose);
    system->setPosition(pose.x, pose.y);
    system->setScaleX(pose.scaleX);
    system->setScaleY(pose.scaleY);
    system->update(dt);
}

void DisplayBuilder::followBoneArmature(Bone* /*bone*/, Armature* armature, float dt)
{
    // The nested armature runs its frame inside its host's, with the same dt, so both advance
    // together.
    armature->sortAllChildren();
    armature->update(dt);
}

} // namespace studio
