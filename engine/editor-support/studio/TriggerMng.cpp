/*
 * Turns a scene's trigger list, read from JSON or from a binary document, into running triggers.
 * Both parse overloads check their input and then ask for a script engine: with one, the list is
 * written as compact JSON text and handed over; without one, a TriggerObj is created for an entry,
 * reads it, and is adopted into a table keyed by id. Triggers register their listeners through
 * this manager while they read and come back to it when torn down, so the singleton pointer has to
 * stay set until the destructor has finished.
 */
#include "editor-support/studio/TriggerMng.h"

#include "2d/core/Director.h"
#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/events/EventDispatcher.h"
#include "editor-support/studio/BinDocLoader.h"
#include "editor-support/studio/TriggerObj.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

using namespace e2d;

namespace studio {

namespace {

// Set by getInstance and cleared by destroyInstance, with no lock around either.
TriggerMng* s_triggerManager = nullptr;

// The kind of a text value in a binary document.
constexpr int kDocumentStringKind = 5;

// Why a JSON trigger list cannot be read, or null when it can.
const char* refusalOfTriggerList(const rapidjson::Value& list)
{
    if (!list.IsArray())
        return "\"Triggers\" is not an array";
    if (list.Size() > TriggerMng::kMaxTriggers)
        return "more triggers than the limit";
    // The whole list is checked before anything is built, so one bad entry at the end also refuses
    // the good triggers before it.
    for (const rapidjson::Value& trigger : list.GetArray()) {
        if (!trigger.IsObject())
            return "a trigger is not an object";
        // A trigger may leave out these lists, but one that is present has to be an array: a null
        // under "events" is refused.
        for (const char* key : {"conditions", "actions", "events"}) {
            auto found = trigger.FindMember(key);
            if (found == trigger.MemberEnd())
                continue;
            const rapidjson::Value& entries = found->value;
            if (!entries.IsArray())
                return "a trigger's conditions, actions or events are not an array";
            if (entries.Size() > TriggerObj::kMaxEntries)
                return "a trigger's list is longer than the limit";
            for (const rapidjson::Value& entry : entries.GetArray())
                if (!entry.IsObject())
                    return "a trigger's condition, action or event is not an object";
        }
    }
    // The text handed to the scripts is written recursively: bound the depth.
    std::vector<std::pair<const rapidjson::Value*, int>> pending{{&list, 1}};
    // An explicit stack replaces recursion, so deep input cannot exhaust the call stack here. The
    // list is level 1, a trigger 2, its "conditions" array 3, an entry 4 and that entry's class
    // name 5. Plain values count as a level too, so a number at level 33 is enough to refuse the
    // list.
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        if (depth > TriggerMng::kMaxDepth)
            return "nested deeper than the limit";
        if (value->IsArray())
            for (const rapidjson::Value& element : value->GetArray())
                pending.emplace_back(&element, depth + 1);
        else if (value->IsObject())
            for (const auto& member : value->GetObject())
                pending.emplace_back(&member.value, depth + 1);
    }
    return nullptr;
}

std::string compactJson(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    // The writer fails on a value JSON cannot express, such as NaN. The partial text is then
    // dropped, and the empty string tells handToScripts about the failure.
    if (!value.Accept(writer))
        return std::string();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// A document data item's value: an integer when the text reads the same as
// an integer and as a single-precision number, else that number. JSON has
// no infinities: such texts stay texts.
rapidjson::Value documentNumber(const char* text, rapidjson::Document::AllocatorType& allocator)
{
    // The text is read both ways and the results compared. "3.0" gives 3 and 3.0 and becomes the
    // integer 3; "2.5" gives 2 and 2.5 and becomes the double 2.5; "1e3" gives 1 and 1000 and
    // becomes the double 1000.
    const int integer = std::atoi(text);
    const float real = static_cast<float>(std::atof(text));
    rapidjson::Value value;
    // NaN is caught here as well as infinity. Stored as a number, either would make the writer
    // fail and lose the text of the whole list.
    if (!std::isfinite(real))
        value.SetString(text, allocator);
    else if (std::fabs(static_cast<float>(integer) - real) < 0.0000001f)
        value.SetInt(integer);
    else
        value.SetDouble(static_cast<double>(real));
    return value;
}

// Rebuilds a "conditions" or "actions" node as a JSON array with one object per child, keeping
// only class names and data items. The allocator has to be that of the document receiving the
// result, because AddMember and PushBack move values instead of copying their storage.
rapidjson::Value documentEntriesToJson(BinDocLoader* document, stExpBinNode* list,
                                       rapidjson::Document::AllocatorType& allocator)
{
    rapidjson::Value entries(rapidjson::kArrayType);
    const int count = list->getChildCount(document);
    stExpBinNode* entry = list->getChildren(document);
    for (int i = 0; i < count && entry; ++i) {
        rapidjson::Value object(rapidjson::kObjectType);
        const int parts = entry[i].getChildCount(document);
        stExpBinNode* part = entry[i].getChildren(document);
        for (int j = 0; j < parts && part; ++j) {
            const std::string key = part[j].getName(document);
            if (key == "classname") {
                const char* value = part[j].getValue(document);
                if (value[0] != '\0')
                    object.AddMember("classname", rapidjson::Value(value, allocator), allocator);
            } else if (key == "dataitems") {
                rapidjson::Value items(rapidjson::kArrayType);
                const int itemCount = part[j].getChildCount(document);
                stExpBinNode* item = part[j].getChildren(document);
                for (int k = 0; k < itemCount && item; ++k) {
                    rapidjson::Value itemObject(rapidjson::kObjectType);
                    const int fieldCount = item[k].getChildCount(document);
                    stExpBinNode* field = item[k].getChildren(document);
                    for (int f = 0; f < fieldCount && field; ++f) {
                        const std::string fieldKey = field[f].getName(document);
                        // The stored kind decides how a value is written: "007" of the string kind
                        // stays the text "007", while under another kind it passes through
                        // documentNumber and becomes 7.
                        const char* value = field[f].getValue(document);
                        if (fieldKey == "key" && value[0] != '\0')
                            itemObject.AddMember("key", rapidjson::Value(value, allocator), allocator);
                        else if (field[f].getKind(document) == kDocumentStringKind)
                            itemObject.AddMember("value", rapidjson::Value(value, allocator), allocator);
                        else
                            itemObject.AddMember("value", documentNumber(value, allocator), allocator);
                    }
                    items.PushBack(itemObject, allocator);
                }
                object.AddMember("dataitems", items, allocator);
            }
        }
        entries.PushBack(object, allocator);
    }
    return entries;
}

} // namespace

// The dispatcher is picked up only here. A manager created before the director exists has none for
// its whole life, and its add and remove calls then do nothing. The reference taken keeps the
// dispatcher usable until the destructor has removed the last listeners.
TriggerMng::TriggerMng()
{
    if (Director::hasInstance())
        _eventDispatcher = Director::getInstance()->getEventDispatcher();
    if (_eventDispatcher)
        _eventDispatcher->retain();
}

TriggerMng::~TriggerMng()
{
    // Has to come before the release below, since tearing the triggers down still removes their
    // listeners through the dispatcher.
    removeAll();
    if (_eventDispatcher)
        _eventDispatcher->release();
}

TriggerMng* TriggerMng::getInstance()
{
    if (!s_triggerManager)
        s_triggerManager = new TriggerMng();
    return s_triggerManager;
}

// Lets a trigger's destructor look for the manager without bringing a new one to life.
TriggerMng* TriggerMng::peekInstance()
{
    return s_triggerManager;
}

void TriggerMng::destroyInstance()
{
    // Still reachable while it tears its triggers down.
    delete s_triggerManager;
    // Clearing the pointer before the delete would make TriggerObj::removeAll, which calls
    // getInstance, create a second manager in the middle of the teardown.
    s_triggerManager = nullptr;
}

void TriggerMng::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    if (_eventDispatcher && listener)
        _eventDispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
}

void TriggerMng::removeEventListener(EventListener* listener)
{
    if (_eventDispatcher && listener)
        _eventDispatcher->removeEventListener(listener);
}

TriggerObj* TriggerMng::getTriggerObj(std::uint32_t id) const
{
    // The result is borrowed: the table keeps its own reference, and a caller that needs the
    // trigger after removeAll has to retain it.
    auto found = _triggers.find(id);
    return found != _triggers.end() ? found->second : nullptr;
}

void TriggerMng::removeAll()
{
    // Taken out first: tearing a trigger down may reach the manager again.
    std::unordered_map<std::uint32_t, TriggerObj*> triggers;
    triggers.swap(_triggers);
    for (auto& entry : triggers) {
        // Tearing down comes first, while the table's reference still keeps the trigger alive; the
        // release then gives back the one taken in adopt.
        entry.second->removeAll();
        entry.second->release();
    }
}

void TriggerMng::adopt(TriggerObj* trigger)
{
    // emplace leaves an existing entry alone, so of two triggers with id 7 the first stays. The
    // retain is needed because create returns an autoreleased object that the pool would otherwise
    // free.
    if (_triggers.emplace(trigger->getId(), trigger).second) {
        trigger->retain();
        return;
    }
    // Its listeners would otherwise outlive it.
    trigger->removeAll();
}

void TriggerMng::handToScripts(const std::string& text)
{
    // An empty list would still be written as "[]", so empty text can only mean that writing
    // failed.
    if (text.empty()) {
        log("Scene triggers refused: the list cannot be written as JSON");
        return;
    }
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstance()->getScriptEngine())
        engine->parseConfig(kStudioConfigType, text.c_str());
}

void TriggerMng::parse(const rapidjson::Value& root)
{
    if (!root.IsObject())
        return;
    // A scene without triggers is normal, so a missing or null member returns without a log line,
    // unlike a malformed list.
    auto found = root.FindMember("Triggers");
    if (found == root.MemberEnd() || found->value.IsNull())
        return;
    const rapidjson::Value& list = found->value;
    if (const char* refusal = refusalOfTriggerList(list)) {
        log("Scene triggers refused: %s", refusal);
        return;
    }
    // Decided after the checks, so scripts get only lists that passed them. An empty list returns
    // here too, without calling the engine.
    if (ScriptEngineManager::getInstance()->getScriptEngine()) {
        if (list.Size() > 0)
            handToScripts(compactJson(list));
        return;
    }
    for (const rapidjson::Value& entry : list.GetArray()) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger)
            continue;
        // Reading comes before adopting because the table key is the id that serialize reads. The
        // listeners are therefore already registered when adopt finds the id taken, which is why
        // it has to tear the trigger down.
        trigger->serialize(entry);
        adopt(trigger);
    }
}

void TriggerMng::parse(BinDocLoader* document, stExpBinNode* rootChildren, int count)
{
    // The trigger list sits at index 13, so the root needs at least 14 children before the pointer
    // may be moved there.
    if (!document || !rootChildren || count <= kDocumentTriggerIndex) {
        log("Scene triggers refused: the document has %d root entries, no trigger list", count);
        return;
    }
    stExpBinNode* triggers = rootChildren + kDocumentTriggerIndex;
    const int triggerCount = triggers->getChildCount(document);
    stExpBinNode* entries = triggers->getChildren(document);
    if (ScriptEngineManager::getInstance()->getScriptEngine()) {
        if (triggerCount > 0)
            handToScripts(documentTriggersToJson(document, triggers));
        return;
    }
    for (int i = 0; i < triggerCount && entries; ++i) {
        TriggerObj* trigger = TriggerObj::create();
        if (!trigger)
            continue;
        trigger->serialize(document, entries + i);
        adopt(trigger);
    }
}

// Produces the same layout a JSON scene file uses, for example [{"id":3,"events":[{"id":12}]}],
// with members in the order of the document's nodes. Fields with other names are left out.
std::string TriggerMng::documentTriggersToJson(BinDocLoader* document, stExpBinNode* triggers)
{
    rapidjson::Document out(rapidjson::kArrayType);
    auto& allocator = out.GetAllocator();
    const int count = triggers->getChildCount(document);
    stExpBinNode* trigger = triggers->getChildren(document);
    for (int i = 0; i < count && trigger; ++i) {
        rapidjson::Value object(rapidjson::kObjectType);
        const int fields = trigger[i].getChildCount(document);
        stExpBinNode* field = trigger[i].getChildren(document);
        for (int j = 0; j < fields && field; ++j) {
            const std::string key = field[j].getName(document);
            if (key == "id") {
                const char* value = field[j].getValue(document);
                if (value[0] != '\0')
                    object.AddMember("id", std::atoi(value), allocator);
            } else if (key == "conditions" || key == "actions") {
                // The name is copied into the allocator because key is gone at the end of this
                // iteration, long before the text is written. The literal names elsewhere can be
                // referenced as they are.
                rapidjson::Value name(key.c_str(), allocator);
                object.AddMember(name, documentEntriesToJson(document, field + j, allocator), allocator);
            } else if (key == "events") {
                rapidjson::Value events(rapidjson::kArrayType);
                const int eventCount = field[j].getChildCount(document);
                stExpBinNode* event = field[j].getChildren(document);
                for (int k = 0; k < eventCount && event; ++k) {
                    stExpBinNode* first =
                        event[k].getChildCount(document) > 0 ? event[k].getChildren(document) : nullptr;
                    // An event counts only when its first child is named "id" and holds text;
                    // otherwise it is left out of the array and the rest still go through.
                    if (!first || std::strcmp(first->getName(document), "id") != 0)
                        continue;
                    const char* value = first->getValue(document);
                    if (value[0] == '\0')
                        continue;
                    rapidjson::Value eventObject(rapidjson::kObjectType);
                    eventObject.AddMember("id", std::atoi(value), allocator);
                    events.PushBack(eventObject, allocator);
                }
                object.AddMember("events", events, allocator);
            }
        }
        out.PushBack(object, allocator);
    }
    // The text is made while the document that owns all these values is still alive.
    return compactJson(out);
}

} // namespace studio
