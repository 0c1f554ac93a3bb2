/*
 * Keeps one bone's display entries and switches between them. The list is filled at init through
 * DisplayBuilder. A switch by name looks up the index and goes on to changeDisplayWithIndex, which
 * checks it and passes the entry to showEntry; there the old node is detached and released, and
 * the new one is retained and given the bone's colour and the visible flag. When an addition
 * touches the shown index, refreshIfCurrent sends it down the same path, so the new node replaces
 * the old one at once.
 */
#include "editor-support/studio/armature/DisplayManager.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/Log.h"
#include "editor-support/studio/armature/Armature.h"
#include "editor-support/studio/armature/ArmatureDisplayData.h"
#include "editor-support/studio/armature/Bone.h"
#include "editor-support/studio/armature/ColliderDetector.h"
#include "editor-support/studio/armature/DisplayBuilder.h"
#include "editor-support/studio/armature/ParticleDisplayData.h"
#include "editor-support/studio/armature/PoseMath.h"
#include "editor-support/studio/armature/Skin.h"
#include "editor-support/studio/armature/SpriteDisplayData.h"

#include <new>

namespace studio {

DisplayManager* DisplayManager::create(Bone* bone)
{
    auto* manager = new (std::nothrow) DisplayManager();
    if (manager && manager->init(bone)) {
        manager->autorelease();
        return manager;
    }
    delete manager;
    return nullptr;
}

DisplayManager::~DisplayManager()
{
    // Clearing the list first is possible because showEntry took a separate reference on the shown
    // node, which is still valid for the detach and release below.
    _decorativeDisplays.clear();
    if (_displayRenderNode) {
        detachDisplayNode(_displayRenderNode);
        _displayRenderNode->release();
        _displayRenderNode = nullptr;
    }
}

bool DisplayManager::init(Bone* bone)
{
    // The bone must be stored before the list is built, since the builder receives it for each
    // entry. It is a plain pointer without a reference of its own. A null bone gives an empty
    // list, and init still succeeds.
    _bone = bone;
    buildDisplayList(bone ? bone->getBoneData() : nullptr);
    return true;
}

void DisplayManager::detachDisplayNode(e2d::Node* node)
{
    e2d::Node* parent = node->getParent();
    if (!parent) {
        return;
    }
    // A parent pointer does not prove that the node is among the parent's children, because
    // particle systems are given a parent by setParent alone. Removing a child can drop a
    // reference, so a caller that uses the node afterwards has to hold its own.
    if (parent->getChildren().contains(node)) {
        node->removeFromParentAndCleanup(true);
    } else {
        node->cleanup();
        node->setParent(nullptr);
    }
}

void DisplayManager::buildDisplayList(BoneData* boneData)
{
    _decorativeDisplays.clear();
    if (!boneData) {
        return;
    }
    for (DisplayData* data : boneData->displays) {
        DecorativeDisplay* entry = DecorativeDisplay::create();
        if (!entry) {
            continue;
        }
        // The entry refers to the bone data's own object here, whereas DisplayBuilder::addDisplay
        // would copy it. The build step then reads it from the entry.
        entry->setDisplayData(data);
        DisplayBuilder::buildDisplay(_bone, entry);
        _decorativeDisplays.pushBack(entry);
    }
}

DecorativeDisplay* DisplayManager::getEntry(int index) const
{
    if (index < 0 || index >= static_cast<int>(_decorativeDisplays.size())) {
        return nullptr;
    }
    return _decorativeDisplays.at(static_cast<std::size_t>(index));
}

// An index outside the list does not create a gap: asking for 7 in a list of 3 appends entry 3.
// Passing -1 is therefore a way to append.
DecorativeDisplay* DisplayManager::entryFor(int index)
{
    if (DecorativeDisplay* entry = getEntry(index)) {
        return entry;
    }
    DecorativeDisplay* entry = DecorativeDisplay::create();
    if (entry) {
        _decorativeDisplays.pushBack(entry);
    }
    return entry;
}

void DisplayManager::refreshIfCurrent(int index)
{
    // changeDisplayWithIndex returns early for the index already shown. Resetting to -1 first
    // makes it run showEntry again, so the entry's new node and detector are picked up. The call
    // also clears the force flag.
    if (index == _displayIndex) {
        _displayIndex = -1;
        changeDisplayWithIndex(index, false);
    }
}

void DisplayManager::addDisplay(DisplayData* displayData, int index)
{
    DecorativeDisplay* entry = entryFor(index);
    if (!entry) {
        return;
    }
    // The build comes before the refresh, because showEntry takes the node from the entry. The
    // node shown so far stays alive through the manager's own reference.
    DisplayBuilder::addDisplay(_bone, entry, displayData);
    refreshIfCurrent(index);
}

void DisplayManager::addDisplay(e2d::Node* display, int index)
{
    DecorativeDisplay* entry = entryFor(index);
    if (!entry) {
        return;
    }
    DisplayData* data = nullptr;
    if (auto* skin = dynamic_cast<Skin*>(display)) {
        skin->setBone(_bone);
        auto* spriteData = SpriteDisplayData::create();
        data = spriteData;
        DisplayBuilder::prepareSprite(_bone, entry, skin->getDisplayName(), skin);
        // The skin keeps the placement of the display it replaces, else of
        // the nearest earlier display that has one.
        const SpriteDisplayData* placement = dynamic_cast<SpriteDisplayData*>(entry->getDisplayData());
        // The replaced data is asked first. Failing that, the scan runs backwards from the last
        // entry but one: after an append that makes 4 entries, it starts at 2, just before the new
        // entry at 3.
        if (!placement) {
            const int count = static_cast<int>(_decorativeDisplays.size());
            for (int i = count - 2; i >= 0 && !placement; --i) {
                placement = dynamic_cast<SpriteDisplayData*>(
                    _decorativeDisplays.at(static_cast<std::size_t>(i))->getDisplayData());
            }
        }
        if (placement) {
            skin->setPlacement(&placement->skinData);
            spriteData->skinData.copy(&placement->skinData);
        } else {
            // With no placement to inherit, the skin gets a default pose.
            BaseData rest;
            skin->setPlacement(&rest);
        }
    } else if (dynamic_cast<e2d::ParticleSystemQuad*>(display)) {
        data = ParticleDisplayData::create();
        // The system may come with a parent from elsewhere. It leaves that one before it is
        // pointed at this armature, as buildParticle does.
        detachDisplayNode(display);
        if (_bone && _bone->getArmature()) {
            display->setParent(_bone->getArmature());
        }
    } else if (auto* armature = dynamic_cast<Armature*>(display)) {
        auto* armatureData = ArmatureDisplayData::create();
        if (armatureData) {
            // Taking the armature's name as display name lets changeDisplayWithName find this
            // entry.
            armatureData->displayName = armature->getName();
        }
        data = armatureData;
        armature->setParentBone(_bone);
    } else {
        // Any other node, and a null one, gets plain data whose kind stays CS_DISPLAY_MAX, so
        // followBone treats it in its default branch.
        data = DisplayData::create();
    }
    // The entry is changed only now because the skin branch still had to read the placement from
    // its former data.
    entry->setDisplay(display);
    entry->setDisplayData(data);
    refreshIfCurrent(index);
}

void DisplayManager::removeDisplay(int index)
{
    // Hiding must come before the erase: _currentEntry is a plain pointer into the list, and
    // showEntry still uses it to switch off the old detector.
    if (index == _displayIndex) {
        showEntry(nullptr);
        _displayIndex = -1;
    }
    if (index < 0 || index >= static_cast<int>(_decorativeDisplays.size())) {
        return;
    }
    _decorativeDisplays.erase(static_cast<std::size_t>(index));
    // With entry 3 shown, removing entry 1 makes it entry 2. The node is the same, so only the
    // index is corrected.
    if (index < _displayIndex) {
        // The shown entry moved down one place.
        --_displayIndex;
    }
}

void DisplayManager::changeDisplayWithIndex(int index, bool force)
{
    // The flag is stored before the checks, so it changes even when the index does not. Nothing in
    // this method acts on it.
    _forceChangeDisplay = force;
    if (index >= static_cast<int>(_decorativeDisplays.size())) {
        if (!_missingDisplayLogged) {
            _missingDisplayLogged = true;
            e2d::log("DisplayManager: bone '%s' has no display %d (it has %d); hidden",
                     _bone ? _bone->getName().c_str() : "", index, static_cast<int>(_decorativeDisplays.size()));
        }
        index = -1;
    }
    // Asking for the shown index again has no effect on the node, which keeps a running particle
    // system from being restarted.
    if (index == _displayIndex) {
        return;
    }
    _displayIndex = index;
    if (index < 0) {
        if (_displayRenderNode) {
            detachDisplayNode(_displayRenderNode);
            showEntry(nullptr);
        }
        return;
    }
    showEntry(_decorativeDisplays.at(static_cast<std::size_t>(index)));
}

void DisplayManager::changeDisplayWithName(const std::string& name, bool force)
{
    for (std::size_t i = 0; i < _decorativeDisplays.size(); ++i) {
        DisplayData* data = _decorativeDisplays.at(i)->getDisplayData();
        // The first entry with the name wins. If none matches, the shown display and the force
        // flag stay as they are.
        if (data && data->displayName == name) {
            changeDisplayWithIndex(static_cast<int>(i), force);
            return;
        }
    }
}

void DisplayManager::showEntry(DecorativeDisplay* entry)
{
    // The old detector is switched off while _currentEntry still points to its entry. If the same
    // entry is shown again, its detector is switched off here and on again below.
    if (_currentEntry && _currentEntry->getColliderDetector()) {
        _currentEntry->getColliderDetector()->setActive(false);
    }
    _currentEntry = entry;
    e2d::Node* node = nullptr;
    if (entry) {
        if (ColliderDetector* detector = entry->getColliderDetector()) {
            detector->setActive(true);
        }
        node = entry->getDisplay();
    }

    // The old node is detached before the manager's reference is released, so it is alive
    // throughout. It may be the same node that is shown next; the entry's reference then carries
    // it until the retain below.
    if (e2d::Node* old = _displayRenderNode) {
        _displayRenderNode = nullptr;
        if (dynamic_cast<Armature*>(old) && _bone) {
            _bone->setChildArmature(nullptr);
        }
        detachDisplayNode(old);
        old->release();
    }

    _displayRenderNode = node;
    if (!node) {
        _displayRenderNodeType = CS_DISPLAY_MAX;
        return;
    }
    if (auto* armature = dynamic_cast<Armature*>(node)) {
        // Bone and nested armature are linked in both directions. The bone's side is undone above
        // when the armature is replaced.
        if (_bone) {
            _bone->setChildArmature(armature);
        }
        armature->setParentBone(_bone);
    } else if (auto* particles = dynamic_cast<e2d::ParticleSystemQuad*>(node)) {
        // A particle effect starts over when it is switched in, instead of going on from where it
        // was last hidden.
        particles->resetSystem();
    }
    if (_bone) {
        node->setColor(_bone->getDisplayedColor());
        node->setOpacity(_bone->getDisplayedOpacity());
    }
    node->retain();
    // The visible flag belongs to the manager and outlasts a switch, so a display chosen while
    // hidden stays hidden.
    node->setVisible(_visible);
    // The kind comes from the data, not from the node's class. followBone casts the node by this
    // value without checking, so an entry's data and node have to agree.
    _displayRenderNodeType = entry->getDisplayData() ? entry->getDisplayData()->displayType : CS_DISPLAY_MAX;
}

void DisplayManager::setVisible(bool visible)
{
    if (!_displayRenderNode) {
        return;
    }
    _visible = visible;
    _displayRenderNode->setVisible(visible);
}

bool DisplayManager::containPoint(const e2d::Vec2& point) const
{
    // Only a sprite display can be hit. Hidden, unset and other kinds answer false before any
    // geometry is tested.
    if (!_visible || _displayIndex < 0 || !_currentEntry || !_currentEntry->getDisplayData() ||
        _currentEntry->getDisplayData()->displayType != CS_DISPLAY_SPRITE) {
        return false;
    }
    e2d::Node* sprite = _currentEntry->getDisplay();
    if (!sprite) {
        return false;
    }
    // A child tagged 0 takes the place of the skin itself, so the test then uses the child's area.
    if (e2d::Node* child = sprite->getChildByTag(0)) {
        sprite = child;
    }
    return isSpriteContainPoint(sprite, point);
}

bool DisplayManager::containPoint(float x, float y) const
{
    return containPoint(e2d::Vec2(x, y));
}

// This and the getters below read the shown node directly and give a default value when nothing is
// shown, so callers need no null check.
e2d::Size DisplayManager::getContentSize() const
{
    return _displayRenderNode ? _displayRenderNode->getContentSize() : e2d::Size();
}

e2d::Rect DisplayManager::getBoundingBox() const
{
    return _displayRenderNode ? _displayRenderNode->getBoundingBox() : e2d::Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

e2d::Vec2 DisplayManager::getAnchorPoint() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPoint() : e2d::Vec2();
}

e2d::Vec2 DisplayManager::getAnchorPointInPoints() const
{
    return _displayRenderNode ? _displayRenderNode->getAnchorPointInPoints() : e2d::Vec2();
}

} // namespace studio
