#pragma once
// One scene trigger: when one of its numbered events is announced (a custom
// event whose name is the number in decimal) and its conditions allow it,
// its actions run. Conditions and actions are made by class name through
// the object factory from the trigger's entry of a scene file; the event
// listeners go to the trigger manager's dispatcher. A trigger is live from
// serialize until removeAll. Main thread only.

#include "base/Ref.h"
#include "base/Vector.h"

#include <rapidjson/document.h>

#include <cstdint>

namespace e2d {
class EventListenerCustom;
}

namespace studio {

class BaseTriggerAction;
class BaseTriggerCondition;
class BinDocLoader;
struct stExpBinNode;

class TriggerObj : public e2d::Ref {
public:
    // Longest condition, action or event list of one trigger.
    static constexpr std::size_t kMaxEntries = 1024;

    // Autoreleased; null when allocation or init fails.
    static TriggerObj* create();

    ~TriggerObj() override;

    virtual bool init() { return true; }
    // True without conditions; otherwise whether one of them holds (those
    // after the first that holds are not asked).
    virtual bool detect();
    // Every action, in order.
    virtual void done();
    // Tears the conditions and actions down, removes the listeners and
    // empties the lists.
    virtual void removeAll();
    // Reads the trigger from its JSON object. Entries whose class is unknown
    // or of the wrong kind are skipped with a log line.
    virtual void serialize(const rapidjson::Value& trigger);
    // Reads the trigger from its node of a binary scene document.
    virtual void serialize(BinDocLoader* document, stExpBinNode* trigger);

    std::uint32_t getId() const { return _id; }
    std::size_t getConditionCount() const { return _conditions.size(); }
    std::size_t getActionCount() const { return _actions.size(); }
    // Event listeners in place, one per event number.
    const e2d::Vector<e2d::EventListenerCustom*>& getListeners() const { return _listeners; }

protected:
    TriggerObj() = default;

private:
    // A condition or action of the named class, read by read(); false when
    // the class is unknown or of the wrong kind.
    template <class Read> bool addCondition(const char* className, const Read& read);
    template <class Read> bool addAction(const char* className, const Read& read);
    void listenTo(int eventNumber);

    e2d::Vector<BaseTriggerCondition*> _conditions;
    e2d::Vector<BaseTriggerAction*> _actions;
    std::uint32_t _id = 0xFFFFFFFFu;
    e2d::Vector<e2d::EventListenerCustom*> _listeners;
};

} // namespace studio
