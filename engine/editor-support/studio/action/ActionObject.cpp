/*
 * Runs a set of tracks as one animation. Either reader takes the unit time before it adds tracks,
 * because addActionNode() hands the stored value to each new track, and computes the total time
 * last. play() puts the widgets in their first state, starts the tracks and schedules
 * simulationActionUpdate(), which polls them until all are done and then calls back, loops or
 * unschedules itself.
 */
#include "editor-support/studio/action/ActionObject.h"

#include "2d/actions/CallFunc.h"
#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "base/Scheduler.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "math/DecimalText.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

namespace studio {

ActionObject::ActionObject()
{
    _scheduler = e2d::Director::getInstance()->getScheduler();
    if (_scheduler)
        _scheduler->retain();
}

ActionObject::~ActionObject()
{
    _loop = false;
    if (_scheduler) {
        // No scheduled entry may still name this object once it is gone.
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    if (_callback)
        _callback->release();
}

void ActionObject::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
    for (ActionNode* node : _actionNodes)
        node->setUnitTime(_unitTime);
}

// The isfinite() test also catches NaN, which a comparison with zero alone would let through. A
// value of -0.5 becomes 0.
void ActionObject::readUnitTime(float unitTime)
{
    // Time cannot run backwards: such a file plays at once.
    if (!std::isfinite(unitTime) || unitTime < 0.0f) {
        e2d::log("ActionObject: animation '%s' has the unit time %g; 0 is used", _name.c_str(),
                 static_cast<double>(unitTime));
        unitTime = 0.0f;
    }
    setUnitTime(unitTime);
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (!node)
        return;
    // The vector keeps its own reference, so the readers release theirs after adding.
    _actionNodes.pushBack(node);
    node->setUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (node)
        _actionNodes.eraseObject(node);
}

void ActionObject::play()
{
    // Clears running actions and the old end check, so a second play() does not run on top of the
    // first.
    stop();
    _currentTime = 0.0f;
    for (ActionNode* node : _actionNodes)
        node->showStateAtTime(0.0f);
    // A second pass, so every widget shows its first state before any track starts.
    for (ActionNode* node : _actionNodes)
        node->playAction();
    _playing = true;
    if (_scheduler)
        _scheduler->schedule(static_cast<e2d::SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this, 0.0f, false);
}

void ActionObject::play(e2d::CallFunc* func)
{
    play();
    // A looping restart goes through the plain play(), which leaves the callback in place for the
    // next pass.
    e2d::assignRetained(_callback, func);
}

void ActionObject::pause()
{
    // The end check stays scheduled; stop() is what removes it.
    _playing = false;
}

void ActionObject::stop()
{
    for (ActionNode* node : _actionNodes)
        node->stopAction();
    _playing = false;
    if (_scheduler)
        _scheduler->unschedule(static_cast<e2d::SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this);
}

void ActionObject::updateToFrameByTime(float time)
{
    _currentTime = time;
    for (ActionNode* node : _actionNodes)
        node->showStateAtTime(time);
}

void ActionObject::simulationActionUpdate(float /*dt*/)
{
    // With no tracks the loop falls through, so the animation ends at its first check.
    for (ActionNode* node : _actionNodes)
        if (!node->isDone())
            return;
    // The callback may let go of this animation (a reload of its file).
    retain();
    if (_callback)
        _callback->execute();
    // Read after the callback, which can therefore still turn looping off.
    if (_loop) {
        play();
    } else {
        _playing = false;
        if (_scheduler)
            _scheduler->unschedule(static_cast<e2d::SEL_SCHEDULE>(&ActionObject::simulationActionUpdate), this);
    }
    // This may destroy the object, so no member is touched after it.
    release();
}

// The longest span counts, not the highest index: tracks over frames 0 to 10 and 5 to 20 span 10
// and 15, which gives 1.5 seconds at 0.1 per frame.
void ActionObject::computeTotalTime()
{
    int longest = 0;
    for (ActionNode* node : _actionNodes)
        longest = std::max(longest, node->getLastFrameIndex() - node->getFirstFrameIndex());
    _totalTime = _unitTime * static_cast<float>(longest);
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, e2d::Ref* root)
{
    JsonValueHelper* json = JsonValueHelper::getInstance();
    const char* name = json->getString(dic, "name");
    _name = name ? name : "";
    _loop = json->getBool(dic, "loop");
    readUnitTime(json->getFloat(dic, "unittime", 0.0f));

    // A missing list is accepted quietly; only a value of another type is logged.
    const rapidjson::Value& list = json->getMember(dic, "actionnodelist");
    if (!list.IsNull() && !list.IsArray())
        e2d::log("ActionObject: \"actionnodelist\" of animation '%s' is not an array; no tracks", _name.c_str());
    const int count = json->getArraySize(dic, "actionnodelist");
    int refused = 0;
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& track = json->getMemberElement(dic, "actionnodelist", i);
        if (!track.IsObject()) {
            ++refused;
            continue;
        }
        ActionNode* node = new (std::nothrow) ActionNode();
        if (!node)
            continue;
        // Read before it is added, so the track has its frames when the unit time reaches it.
        node->initWithDictionary(track, root);
        addActionNode(node);
        node->release();
    }
    if (refused > 0)
        e2d::log("ActionObject: %d tracks of animation '%s' are not objects; skipped", refused, _name.c_str());
    computeTotalTime();
}

void ActionObject::initWithBinary(BinDocLoader* loader, stExpBinNode* node, e2d::Ref* root)
{
    // Only remembered in the first pass: keys may come in any order, and the unit time must be
    // known before tracks are added.
    stExpBinNode* trackList = nullptr;
    const int count = node->getChildCount(loader);
    stExpBinNode* children = node->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        const char* key = children[i].getName(loader);
        if (std::strcmp(key, "name") == 0)
            _name = children[i].getValue(loader);
        else if (std::strcmp(key, "loop") == 0)
            _loop = std::atoi(children[i].getValue(loader)) == 1;
        else if (std::strcmp(key, "unittime") == 0)
            readUnitTime(static_cast<float>(e2d::utils::atof(children[i].getValue(loader))));
        else if (std::strcmp(key, "actionnodelist") == 0)
            trackList = children + i;
    }
    // The total time keeps its earlier value here.
    if (!trackList)
        return;
    const int tracks = trackList->getChildCount(loader);
    stExpBinNode* track = trackList->getChildren(loader);
    for (int i = 0; i < tracks; ++i, ++track) {
        ActionNode* actionNode = new (std::nothrow) ActionNode();
        if (!actionNode)
            continue;
        actionNode->initWithBinary(loader, track, root);
        addActionNode(actionNode);
        actionNode->release();
    }
    computeTotalTime();
}

} // namespace studio
