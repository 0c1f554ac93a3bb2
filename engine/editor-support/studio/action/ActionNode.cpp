/*
 * Reads one widget's key frames into a list per kind and turns them into actions. Loading fills
 * the lists through addFrame and then binds the widget by its action tag; setUnitTime afterwards
 * builds one sequence per list and joins them in a spawn. playAction wraps that spawn in a fresh
 * sequence and runs it on the node, while showStateAtTime bypasses the spawn and applies single
 * frames directly. The object, the spawn and the running action are each held by a reference that
 * this class must release.
 */
#include "editor-support/studio/action/ActionNode.h"

#include "2d/actions/ActionInterval.h"
#include "2d/actions/Sequence.h"
#include "2d/actions/Spawn.h"
#include "2d/core/Node.h"
#include "base/Log.h"
#include "base/RefMaking.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/JsonValueHelper.h"
#include "editor-support/studio/action/ActionFadeFrame.h"
#include "editor-support/studio/action/ActionManagerEx.h"
#include "editor-support/studio/action/ActionMoveFrame.h"
#include "editor-support/studio/action/ActionRotationFrame.h"
#include "editor-support/studio/action/ActionScaleFrame.h"
#include "editor-support/studio/action/ActionTintFrame.h"
#include "math/DecimalText.h"
#include "ui/core/Helper.h"
#include "ui/layout/Layout.h"

#include <rapidjson/document.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace studio {

namespace {

// Files made before this editor version place a track's positions from the
// parent's anchor point.
constexpr int kAnchoredPositionsVersion = 1600;

// Numbers in a binary document are read as text, hence the conversion.
float documentFloat(BinDocLoader* loader, stExpBinNode* node)
{
    return static_cast<float>(e2d::utils::atof(node->getValue(loader)));
}

// A new frame (owned by the caller) with the working index and easing.
template <class Kind> Kind* newFrame(int index, int easingType, const std::vector<float>& parameters)
{
    // Null when memory runs out, in which case callers skip the frame. Otherwise the reference
    // from new is handed on to addFrame, which gives it up.
    Kind* frame = new (std::nothrow) Kind();
    if (frame) {
        frame->setFrameIndex(index);
        frame->setEasingType(easingType);
        frame->setEasingParameter(parameters);
    }
    return frame;
}

} // namespace

ActionNode::~ActionNode()
{
    if (_runningAction)
        _runningAction->release();
    if (_spawn)
        _spawn->release();
    if (_object)
        _object->release();
}

// Takes over the caller's reference whether or not the frame is accepted, so the frame must not be
// used afterwards unless the list holds it. Equal indices are allowed: 0, 5, 5 are all kept, but a
// following 3 is refused. The order kept here is what makes the index differences in
// rebuildActions non-negative and lets the first and last index be read from the list ends.
void ActionNode::addFrame(FrameType kind, ActionFrame* frame, int* refused)
{
    if (!frame)
        return;
    e2d::Vector<ActionFrame*>& list = _frames[static_cast<int>(kind)];
    if (frame->getFrameIndex() < 0 || (!list.empty() && frame->getFrameIndex() < list.back()->getFrameIndex()))
        ++*refused;
    else
        list.pushBack(frame);
    frame->release();
}

void ActionNode::logRefused(int refused) const
{
    if (refused > 0)
        e2d::log("ActionNode: %d key frames of the track of action tag %d are refused (not objects, negative "
                 "indices or indices out of order)",
                 refused, _actionTag);
}

void ActionNode::initWithDictionary(const rapidjson::Value& dic, e2d::Ref* root)
{
    // Without a widget root nothing is read at all, whereas initWithBinary still reads tag and
    // frames and merely stays unbound.
    auto* rootWidget = dynamic_cast<e2d::ui::Widget*>(root);
    if (!rootWidget)
        return;
    JsonValueHelper* json = JsonValueHelper::getInstance();
    _actionTag = json->getInt(dic, "ActionTag");
    // This lookup only serves the position shift below; bindToRoot searches again to set the
    // object.
    e2d::ui::Widget* widget = e2d::ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag);
    const bool offsetMayApply = widget && !dynamic_cast<e2d::ui::Layout*>(widget);

    int refused = 0;
    const int count = json->getArraySize(dic, "actionframelist");
    for (int i = 0; i < count; ++i) {
        const rapidjson::Value& frameDic = json->getMemberElement(dic, "actionframelist", i);
        // A non-object counts as one refusal. An object with a bad index counts once per frame it
        // would have made, so position plus opacity at index -1 adds two.
        if (!frameDic.IsObject()) {
            ++refused;
            continue;
        }
        const int index = json->getInt(frameDic, "frameid");
        const int easingType = json->getInt(frameDic, "tweenType");
        std::vector<float> parameters;
        const int parameterCount = json->getArraySize(frameDic, "tweenParameter");
        for (int j = 0; j < parameterCount; ++j)
            parameters.push_back(json->getFloatAt(frameDic, "tweenParameter", j, 0.0f));

        // One element can yield up to five frames, one per kind, all with the same index and
        // easing. For position, scale and colour, the presence of the first component alone
        // decides whether a frame is made.
        if (json->hasMember(frameDic, "positionx")) {
            float x = json->getFloat(frameDic, "positionx");
            float y = json->getFloat(frameDic, "positiony");
            // For older files the parent's anchor offset is added: with an anchor at (50, 20)
            // points, a stored (10, 5) becomes (60, 25). Layout widgets keep the stored position.
            if (offsetMayApply && widget->getParent() &&
                ActionManagerEx::getInstance()->getStudioVersionNumber() < kAnchoredPositionsVersion) {
                const e2d::Vec2& anchor = widget->getParent()->getAnchorPointInPoints();
                x += anchor.x;
                y += anchor.y;
            }
            if (auto* frame = newFrame<ActionMoveFrame>(index, easingType, parameters)) {
                frame->setPosition(e2d::Vec2(x, y));
                addFrame(FrameType::Move, frame, &refused);
            }
        }
        if (json->hasMember(frameDic, "scalex")) {
            if (auto* frame = newFrame<ActionScaleFrame>(index, easingType, parameters)) {
                frame->setScaleX(json->getFloat(frameDic, "scalex"));
                frame->setScaleY(json->getFloat(frameDic, "scaley"));
                addFrame(FrameType::Scale, frame, &refused);
            }
        }
        if (json->hasMember(frameDic, "rotation")) {
            if (auto* frame = newFrame<ActionRotationFrame>(index, easingType, parameters)) {
                frame->setRotation(json->getFloat(frameDic, "rotation"));
                addFrame(FrameType::Rotate, frame, &refused);
            }
        }
        if (json->hasMember(frameDic, "opacity")) {
            if (auto* frame = newFrame<ActionFadeFrame>(index, easingType, parameters)) {
                frame->setOpacity(json->getInt(frameDic, "opacity"));
                addFrame(FrameType::Fade, frame, &refused);
            }
        }
        if (json->hasMember(frameDic, "colorr")) {
            if (auto* frame = newFrame<ActionTintFrame>(index, easingType, parameters)) {
                // The casts keep the low 8 bits of each channel, so 300 turns into 44.
                frame->setColor(e2d::Color3B(static_cast<std::uint8_t>(json->getInt(frameDic, "colorr")),
                                             static_cast<std::uint8_t>(json->getInt(frameDic, "colorg")),
                                             static_cast<std::uint8_t>(json->getInt(frameDic, "colorb"))));
                addFrame(FrameType::Tint, frame, &refused);
            }
        }
    }
    logRefused(refused);
    bindToRoot(root);
}

void ActionNode::initWithBinary(BinDocLoader* loader, stExpBinNode* node, e2d::Ref* root)
{
    // The list is only remembered here and read after the loop. The scan goes on to the end, so
    // the last of several equal keys counts.
    stExpBinNode* frameList = nullptr;
    const int count = node->getChildCount(loader);
    stExpBinNode* children = node->getChildren(loader);
    for (int i = 0; i < count; ++i) {
        const char* key = children[i].getName(loader);
        if (std::strcmp(key, "ActionTag") == 0)
            _actionTag = std::atoi(children[i].getValue(loader));
        else if (std::strcmp(key, "actionframelist") == 0)
            frameList = children + i;
    }

    int refused = 0;
    if (frameList) {
        // Index, easing and the first coordinates carry over from one element
        // to the next: a frame takes them as they are when it is made.
        int index = 0;
        int easingType = 0;
        float x = 0.0f;
        float scaleX = 0.0f;
        const int elements = frameList->getChildCount(loader);
        stExpBinNode* element = frameList->getChildren(loader);
        for (int i = 0; i < elements; ++i, ++element) {
            // A refused element leaves the carried-over index, easing and coordinates as they
            // were.
            if (element->getKind(loader) != 3) {
                ++refused;
                continue;
            }
            // Unlike the index and easing, curve parameters and the green and blue values start
            // afresh with each element.
            std::vector<float> parameters;
            int green = -1;
            int blue = -1;
            const int keys = element->getChildCount(loader);
            stExpBinNode* value = element->getChildren(loader);
            // Keys take effect in document order. A frame is made as soon as its completing key
            // arrives (positiony, scaley, rotation, opacity or colorr), so frameid, tweenType,
            // tweenParameter and the other components must come before it. Keys frameid 10,
            // positionx 3, positiony 4 give a move to (3, 4) at index 10; if the next element has
            // frameid 20 and only positiony 8, it gives (3, 8).
            for (int k = 0; k < keys; ++k, ++value) {
                const char* key = value->getName(loader);
                if (std::strcmp(key, "frameid") == 0) {
                    index = std::atoi(value->getValue(loader));
                } else if (std::strcmp(key, "tweenType") == 0) {
                    easingType = std::atoi(value->getValue(loader));
                } else if (std::strcmp(key, "tweenParameter") == 0) {
                    const int n = value->getChildCount(loader);
                    stExpBinNode* parameter = value->getChildren(loader);
                    for (int p = 0; p < n; ++p)
                        parameters.push_back(documentFloat(loader, parameter + p));
                } else if (std::strcmp(key, "positionx") == 0) {
                    x = documentFloat(loader, value);
                } else if (std::strcmp(key, "positiony") == 0) {
                    if (auto* frame = newFrame<ActionMoveFrame>(index, easingType, parameters)) {
                        frame->setPosition(e2d::Vec2(x, documentFloat(loader, value)));
                        addFrame(FrameType::Move, frame, &refused);
                    }
                } else if (std::strcmp(key, "scalex") == 0) {
                    scaleX = documentFloat(loader, value);
                } else if (std::strcmp(key, "scaley") == 0) {
                    if (auto* frame = newFrame<ActionScaleFrame>(index, easingType, parameters)) {
                        frame->setScaleX(scaleX);
                        frame->setScaleY(documentFloat(loader, value));
                        addFrame(FrameType::Scale, frame, &refused);
                    }
                } else if (std::strcmp(key, "rotation") == 0) {
                    if (auto* frame = newFrame<ActionRotationFrame>(index, easingType, parameters)) {
                        frame->setRotation(documentFloat(loader, value));
                        addFrame(FrameType::Rotate, frame, &refused);
                    }
                } else if (std::strcmp(key, "opacity") == 0) {
                    if (auto* frame = newFrame<ActionFadeFrame>(index, easingType, parameters)) {
                        frame->setOpacity(std::atoi(value->getValue(loader)));
                        addFrame(FrameType::Fade, frame, &refused);
                    }
                } else if (std::strcmp(key, "colorb") == 0) {
                    blue = std::atoi(value->getValue(loader));
                } else if (std::strcmp(key, "colorg") == 0) {
                    green = std::atoi(value->getValue(loader));
                } else if (std::strcmp(key, "colorr") == 0) {
                    if (auto* frame = newFrame<ActionTintFrame>(index, easingType, parameters)) {
                        // A green or blue that has not been read is still -1, which the cast turns
                        // into 255: colorb 10 and colorr 20 without colorg give (20, 255, 10).
                        frame->setColor(e2d::Color3B(static_cast<std::uint8_t>(std::atoi(value->getValue(loader))),
                                                     static_cast<std::uint8_t>(green),
                                                     static_cast<std::uint8_t>(blue)));
                        addFrame(FrameType::Tint, frame, &refused);
                    }
                }
            }
        }
    }
    logRefused(refused);
    bindToRoot(root);
}

void ActionNode::bindToRoot(e2d::Ref* root)
{
    auto* rootWidget = dynamic_cast<e2d::ui::Widget*>(root);
    if (!rootWidget)
        return;
    // When no widget matches, an object set earlier stays bound.
    if (e2d::ui::Widget* widget = e2d::ui::Helper::seekActionWidgetByActionTag(rootWidget, _actionTag))
        setObject(widget);
}

void ActionNode::setObject(e2d::Ref* object)
{
    // The object is kept retained, matching the release in the destructor. The spawn is not
    // rebuilt here.
    e2d::assignRetained(_object, object);
}

e2d::Node* ActionNode::getActionNode()
{
    return dynamic_cast<e2d::Node*>(_object);
}

// Call this once the object is bound, as rebuildActions builds nothing without one. Stop a playing
// track first: the rebuild lets go of _runningAction, the only handle stopAction has.
void ActionNode::setUnitTime(float unitTime)
{
    _unitTime = unitTime;
    rebuildActions();
}

int ActionNode::getFirstFrameIndex() const
{
    // This start value also caps the result, so a track whose only frame is at 120000 reports
    // 99999. The separate flag tells an empty track, which reports 0, from that case.
    int first = 99999;
    bool any = false;
    for (const auto& list : _frames) {
        if (list.empty())
            continue;
        any = true;
        // Lists are in index order, so the front is the smallest. Lists covering 5 to 20 and 0 to
        // 30 give 0 here and 30 from getLastFrameIndex.
        if (list.front()->getFrameIndex() < first)
            first = list.front()->getFrameIndex();
    }
    return any ? first : 0;
}

int ActionNode::getLastFrameIndex() const
{
    // Lies below every accepted index, since addFrame refuses negative ones.
    int last = -1;
    bool any = false;
    for (const auto& list : _frames) {
        if (list.empty())
            continue;
        any = true;
        if (list.back()->getFrameIndex() > last)
            last = list.back()->getFrameIndex();
    }
    return any ? last : 0;
}

e2d::Spawn* ActionNode::rebuildActions()
{
    // Returns before the old spawn is touched, so an earlier one survives a call without an
    // object.
    if (!_object)
        return nullptr;
    e2d::Vector<e2d::FiniteTimeAction*> spawnList;
    for (const auto& list : _frames) {
        if (list.empty())
            continue;
        e2d::Vector<e2d::FiniteTimeAction*> steps;
        // A lone frame has no predecessor to measure from, so its value is applied with zero
        // duration.
        if (list.size() == 1) {
            if (e2d::ActionInterval* action = list.front()->getAction(0.0f))
                steps.pushBack(action);
        } else {
            // Each step lasts the distance to the frame before it. With a unit time of 0.1,
            // indices 0, 5 and 15 give steps of 0.5 and 1.0 seconds. The first frame makes no
            // step; it only marks where the first interval begins, so the widget starts from its
            // current state, and a list beginning at index 10 is not delayed.
            for (std::size_t i = 1; i < list.size(); ++i) {
                ActionFrame* frame = list.at(i);
                const auto frames = static_cast<float>(frame->getFrameIndex() - list.at(i - 1)->getFrameIndex());
                if (e2d::ActionInterval* action = frame->getAction(frames * _unitTime))
                    steps.pushBack(action);
            }
        }
        if (e2d::Sequence* sequence = steps.empty() ? nullptr : e2d::Sequence::create(steps))
            spawnList.pushBack(sequence);
    }
    // The running sequence wraps the old spawn, so it is dropped along with it.
    if (_runningAction) {
        _runningAction->release();
        _runningAction = nullptr;
    }
    if (_spawn)
        _spawn->release();
    // The lists run side by side, so the spawn lasts as long as its longest sequence.
    _spawn = spawnList.empty() ? nullptr : e2d::Spawn::create(spawnList);
    // create returns an autoreleased action, which would be gone before a later playAction without
    // this reference.
    if (_spawn)
        _spawn->retain();
    return _spawn;
}

void ActionNode::playAction()
{
    if (!_object || !_spawn)
        return;
    if (_runningAction)
        _runningAction->release();
    // Each play gets its own wrapper around the shared spawn, and isDone and stopAction refer to
    // that wrapper.
    e2d::Vector<e2d::FiniteTimeAction*> only{_spawn};
    _runningAction = e2d::Sequence::create(only);
    if (_runningAction)
        _runningAction->retain();
    runAction();
}

void ActionNode::runAction()
{
    // The object may be something other than a node, in which case there is nothing to run on.
    e2d::Node* node = getActionNode();
    if (node && _runningAction)
        node->runAction(_runningAction);
}

void ActionNode::stopAction()
{
    e2d::Node* node = getActionNode();
    // The stopped action stays referenced until the next play, rebuild or destruction.
    if (node && _runningAction)
        node->stopAction(_runningAction);
}

bool ActionNode::isDone()
{
    return !_runningAction || _runningAction->isDone();
}

bool ActionNode::showStateAtTime(float time)
{
    bool result = false;
    for (const auto& list : _frames) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            ActionFrame* frame = list.at(i);
            const float frameTime = static_cast<float>(frame->getFrameIndex()) * _unitTime;
            // The comparison is exact. A time that differs by rounding takes the branch below and
            // ends up at almost the same state through a fraction near 0 or 1.
            if (frameTime == time) {
                runEasedStep(1.0f, 1.0f, nullptr, frame);
                result = true;
                break;
            }
            if (frameTime > time) {
                // Before the first frame the widget already shows that frame's value, but the list
                // reports false.
                if (i == 0) {
                    runEasedStep(1.0f, 1.0f, nullptr, frame);
                    result = false;
                    break;
                }
                ActionFrame* previous = list.at(i - 1);
                const float duration =
                    static_cast<float>(frame->getFrameIndex() - previous->getFrameIndex()) * _unitTime;
                const float previousTime = static_cast<float>(previous->getFrameIndex()) * _unitTime;
                // The previous value must be in place first, because an action such as MoveTo
                // takes its starting point from the node when it is started.
                runEasedStep(duration, 1.0f, nullptr, previous);
                // Keeps the division from running with a zero duration.
                if (duration != 0.0f)
                    runEasedStep(duration, (time - previousTime) / duration, previous, frame);
                result = true;
                break;
            }
        }
    }
    return result;
}

void ActionNode::runEasedStep(float duration, float delayTime, ActionFrame* srcFrame, ActionFrame* destFrame)
{
    e2d::Node* node = getActionNode();
    e2d::ActionInterval* action = node && destFrame ? destFrame->getAction(duration, srcFrame) : nullptr;
    if (!action)
        return;
    // Has to come before update, which works on the target and start values recorded here.
    action->startWithTarget(node);
    action->update(delayTime);
}

} // namespace studio
