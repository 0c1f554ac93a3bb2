#pragma once
// The process-wide manager of scene triggers, filled when a scene file
// loads. With a script engine installed it builds nothing: the scene's
// trigger list goes to the scripts as compact JSON text through the
// engine's configuration hook (kind 1, studio data). Without one it builds
// a TriggerObj per trigger, kept by id: triggers accumulate across scene
// loads (a trigger whose id is already held is dropped) until removeAll.
//
// Trigger lists are outside input: a list that is not an array of objects,
// holds more than kMaxTriggers triggers or kMaxEntries entries in one of a
// trigger's lists, or nests deeper than kMaxDepth is refused whole with one
// log line. Main thread only.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

namespace e2d {
class EventDispatcher;
class EventListener;
} // namespace e2d

namespace studio {

class BinDocLoader;
class TriggerObj;
struct stExpBinNode;

class TriggerMng {
public:
    static constexpr std::size_t kMaxTriggers = 4096;
    static constexpr int kMaxDepth = 32;
    // The configuration kind of studio data handed to the scripts.
    static constexpr int kStudioConfigType = 1;
    // The position of the trigger list among a scene document's root
    // entries.
    static constexpr int kDocumentTriggerIndex = 13;

    // Created on first use, with the current director's event dispatcher.
    static TriggerMng* getInstance();
    // The instance if one exists, without creating it.
    static TriggerMng* peekInstance();
    static void destroyInstance();

    virtual ~TriggerMng();

    // Reads "Triggers" of a JSON scene file's top-level object.
    void parse(const rapidjson::Value& root);
    // Reads the trigger list of a binary scene document: the entry at
    // kDocumentTriggerIndex of the root's `count` children.
    void parse(BinDocLoader* document, stExpBinNode* rootChildren, int count);

    // Tears every trigger down and empties the table.
    void removeAll();

    // Null when the table holds no trigger of that id.
    TriggerObj* getTriggerObj(std::uint32_t id) const;
    std::size_t getTriggerCount() const { return _triggers.size(); }

    // Forwarded to the manager's dispatcher (nothing without one).
    void addEventListenerWithFixedPriority(e2d::EventListener* listener, int fixedPriority);
    void removeEventListener(e2d::EventListener* listener);

    // The compact JSON text of a binary scene document's trigger list, as
    // handed to the scripts; empty when the list is refused.
    static std::string documentTriggersToJson(BinDocLoader* document, stExpBinNode* triggers);

private:
    TriggerMng();
    TriggerMng(const TriggerMng&) = delete;
    TriggerMng& operator=(const TriggerMng&) = delete;

    // Holds trigger under its id unless that id is taken; a dropped trigger
    // is torn down.
    void adopt(TriggerObj* trigger);
    // Hands text to the installed script engine's configuration hook.
    static void handToScripts(const std::string& text);

    std::unordered_map<std::uint32_t, TriggerObj*> _triggers;
    e2d::EventDispatcher* _eventDispatcher = nullptr;
};

} // namespace studio
