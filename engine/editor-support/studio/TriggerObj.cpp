/*
 * Builds one trigger from a scene entry and runs it when its events arrive. Both serialize
 * overloads pass class names to addCondition and addAction, which create the objects through the
 * factory, and event numbers to listenTo, which registers a listener with TriggerMng. When an
 * event fires, the listener asks detect and, if it agrees, calls done. The listeners hold a bare
 * pointer to the trigger, so removeAll or the destructor has to unregister them before the trigger
 * is gone.
 */
#include "editor-support/studio/TriggerObj.h"

#include "base/Log.h"
#include "base/ObjectFactory.h"
#include "base/events/EventListenerCustom.h"
#include "editor-support/studio/BaseTriggerAction.h"
#include "editor-support/studio/BaseTriggerCondition.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/TriggerMng.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

using namespace e2d;

namespace studio {

namespace {

// The pointer leads into the parsed object and is good only as long as that object. The type test
// comes first because FindMember may only be called on an object.
const rapidjson::Value* triggerMember(const rapidjson::Value& object, const char* key)
{
    if (!object.IsObject())
        return nullptr;
    auto found = object.FindMember(key);
    return found != object.MemberEnd() ? &found->value : nullptr;
}

// Zero stands for a missing member and for anything that is not an int, such as "5" or 7.5. JSON
// triggers without an id therefore all share id 0, and only the first of them is adopted.
int triggerIntMember(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = triggerMember(object, key);
    return value && value->IsInt() ? value->GetInt() : 0;
}

// The array under key, or null when absent or of another type.
const rapidjson::Value* triggerArrayMember(const rapidjson::Value& object, const char* key)
{
    const rapidjson::Value* value = triggerMember(object, key);
    return value && value->IsArray() ? value : nullptr;
}

} // namespace

TriggerObj* TriggerObj::create()
{
    // With the non-throwing new, a failed allocation ends in the null return below; deleting a
    // null pointer there does nothing.
    auto* trigger = new (std::nothrow) TriggerObj();
    if (trigger && trigger->init()) {
        trigger->autorelease();
        return trigger;
    }
    delete trigger;
    return nullptr;
}

TriggerObj::~TriggerObj()
{
    // Listeners left registered would call a deleted trigger.
    if (TriggerMng* manager = TriggerMng::peekInstance())
        for (EventListenerCustom* listener : _listeners)
            manager->removeEventListener(listener);
}

bool TriggerObj::detect()
{
    // Conditions combine as "or": with results false, true, false the second one decides and the
    // third is not asked.
    if (_conditions.empty())
        return true;
    // A copy: a condition may tear the trigger down.
    const Vector<BaseTriggerCondition*> conditions = _conditions;
    for (BaseTriggerCondition* condition : conditions)
        if (condition->detect())
            return true;
    return false;
}

void TriggerObj::done()
{
    // A copy again, since an action that calls removeAll would clear _actions in the middle of
    // this loop.
    const Vector<BaseTriggerAction*> actions = _actions;
    for (BaseTriggerAction* action : actions)
        action->done();
}

// Leaves the id in place but empties the lists, so a second call, or the destructor afterwards,
// finds nothing left to undo.
void TriggerObj::removeAll()
{
    for (BaseTriggerCondition* condition : _conditions)
        condition->removeAll();
    for (BaseTriggerAction* action : _actions)
        action->removeAll();
    for (EventListenerCustom* listener : _listeners)
        TriggerMng::getInstance()->removeEventListener(listener);
    _conditions.clear();
    _actions.clear();
    _listeners.clear();
}

// Shared by both file formats: the caller's read supplies the format-specific part. The cast gives
// null for an unknown class and for an object of another kind, so both end in the same log line.
template <class Read> bool TriggerObj::addCondition(const char* className, const Read& read)
{
    Ref* object = ObjectFactory::getInstance() ? ObjectFactory::getInstance()->createObject(className) : nullptr;
    auto* condition = dynamic_cast<BaseTriggerCondition*>(object);
    if (!condition) {
        log("Scene trigger %u: \"%s\" is not a trigger condition class; entry skipped", _id, className);
        return false;
    }
    // The data is read before init, so init can rely on it, and the condition joins the list only
    // once both are done.
    read(condition);
    condition->init();
    _conditions.pushBack(condition);
    return true;
}

template <class Read> bool TriggerObj::addAction(const char* className, const Read& read)
{
    Ref* object = ObjectFactory::getInstance() ? ObjectFactory::getInstance()->createObject(className) : nullptr;
    auto* action = dynamic_cast<BaseTriggerAction*>(object);
    if (!action) {
        log("Scene trigger %u: \"%s\" is not a trigger action class; entry skipped", _id, className);
        return false;
    }
    read(action);
    action->init();
    _actions.pushBack(action);
    return true;
}

// Event 12 is listened to under the name "12"; a negative number registers nothing.
void TriggerObj::listenTo(int eventNumber)
{
    if (eventNumber < 0)
        return;
    EventListenerCustom* listener = EventListenerCustom::create(std::to_string(eventNumber), [this](EventCustom*) {
        // Held across the call: an action may tear the triggers down.
        retain();
        // If a condition tears the trigger down inside detect, the action list is already empty
        // and done has nothing to run.
        if (detect())
            done();
        release();
    });
    if (!listener)
        return;
    // Kept so that removeAll and the destructor can find the listener again and unregister it.
    _listeners.pushBack(listener);
    TriggerMng::getInstance()->addEventListenerWithFixedPriority(listener, 1);
}

void TriggerObj::serialize(const rapidjson::Value& trigger)
{
    // Read first so that the log lines below name the right trigger. Nothing is cleared
    // beforehand: a second serialize would add to the lists.
    _id = static_cast<std::uint32_t>(triggerIntMember(trigger, "id"));
    if (const rapidjson::Value* conditions = triggerArrayMember(trigger, "conditions")) {
        for (const rapidjson::Value& entry : conditions->GetArray()) {
            const rapidjson::Value* className = triggerMember(entry, "classname");
            if (!className || !className->IsString()) {
                log("Scene trigger %u: a condition without a class name; entry skipped", _id);
                continue;
            }
            // Capturing entry by reference is enough, because addCondition calls the reader before
            // it returns.
            addCondition(className->GetString(), [&entry](BaseTriggerCondition* c) { c->serialize(entry); });
        }
    }
    if (const rapidjson::Value* actions = triggerArrayMember(trigger, "actions")) {
        for (const rapidjson::Value& entry : actions->GetArray()) {
            const rapidjson::Value* className = triggerMember(entry, "classname");
            if (!className || !className->IsString()) {
                log("Scene trigger %u: an action without a class name; entry skipped", _id);
                continue;
            }
            addAction(className->GetString(), [&entry](BaseTriggerAction* a) { a->serialize(entry); });
        }
    }
    if (const rapidjson::Value* events = triggerArrayMember(trigger, "events"))
        for (const rapidjson::Value& entry : events->GetArray())
            listenTo(triggerIntMember(entry, "id"));
}

// Handles the children in document order, so an entry logged before the "id" node is reached shows
// the initial id 4294967295. A trigger with no id text keeps that number, where the JSON reader
// would give 0.
void TriggerObj::serialize(BinDocLoader* document, stExpBinNode* trigger)
{
    if (!document || !trigger)
        return;
    const int count = trigger->getChildCount(document);
    stExpBinNode* children = trigger->getChildren(document);
    for (int i = 0; i < count && children; ++i) {
        stExpBinNode* child = children + i;
        const std::string key = child->getName(document);
        const int entries = child->getChildCount(document);
        stExpBinNode* entry = child->getChildren(document);
        if (key == "id") {
            const char* value = child->getValue(document);
            if (value[0] != '\0')
                _id = static_cast<std::uint32_t>(std::atoi(value));
        } else if (key == "conditions" || key == "actions") {
            const bool isCondition = key == "conditions";
            for (int j = 0; j < entries && entry; ++j) {
                // First child: the class name; second: the class's data.
                const int parts = entry[j].getChildCount(document);
                stExpBinNode* part = entry[j].getChildren(document);
                // The class name is taken by position, as the value of the first child, whatever
                // that child is called.
                const char* className = parts > 0 && part ? part[0].getValue(document) : "";
                if (className[0] == '\0') {
                    log("Scene trigger %u: an entry without a class name; skipped", _id);
                    continue;
                }
                // An entry without its data node is made with no data read.
                stExpBinNode* data = parts > 1 ? part + 1 : nullptr;
                if (isCondition)
                    addCondition(className, [document, data](BaseTriggerCondition* c) {
                        if (data)
                            c->serialize(document, data);
                    });
                else
                    addAction(className, [document, data](BaseTriggerAction* a) {
                        if (data)
                            a->serialize(document, data);
                    });
            }
        } else if (key == "events") {
            for (int j = 0; j < entries && entry; ++j) {
                stExpBinNode* first = entry[j].getChildCount(document) > 0 ? entry[j].getChildren(document) : nullptr;
                const char* value = first ? first->getValue(document) : "";
                // An event with no child or no text is passed over, since atoi would turn the
                // empty text into event 0.
                if (value[0] != '\0')
                    listenTo(std::atoi(value));
            }
        }
    }
}

} // namespace studio
