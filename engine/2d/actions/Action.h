#pragma once
// Base of every timed change of a node. An action is bound to one target,
// stepped once per frame by the ActionManager with the frame's time step, and
// finished when isDone reports true. The order of the virtual operations is
// shared by every action class of the engine, the script bindings and the
// game: subclasses append after update.

#include "base/Clonable.h"
#include "base/Ref.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <vector>

namespace e2d {

class Node;

class Action : public Ref, public Clonable {
public:
    static constexpr int INVALID_TAG = -1;

    ~Action() override;

    // "<Action | Tag = %d" (no closing bracket: subclasses extend it).
    virtual std::string description() const;
    // Null here; concrete classes return an autoreleased copy built from
    // their creation parameters, never from their run state.
    Action* clone() const override;
    // Null here; concrete classes return the opposite change or null.
    virtual Action* reverse() const;
    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    // Drops the target; the original target stays so the manager can still
    // find the action's entry.
    virtual void stop();
    // dt in seconds, once per frame.
    virtual void step(float dt);
    // time is the progress: 0 at the start, 1 at the end.
    virtual void update(float time);

    Node* getTarget() const { return _target; }
    void setTarget(Node* target) { _target = target; }
    Node* getOriginalTarget() const { return _originalTarget; }
    void setOriginalTarget(Node* originalTarget) { _originalTarget = originalTarget; }

    int getTag() const { return _tag; }
    void setTag(int tag) { _tag = tag; }
    unsigned int getFlags() const { return _flags; }
    void setFlags(unsigned int flags) { _flags = flags; }

    // The installed script engine's type when the action was made (0 without
    // an engine). Type 2 engines are offered each update first.
    int getScriptType() const { return _scriptType; }

    // How big a tree of actions is, counted where it is put together and
    // again whenever a part of it changes what it holds; a composite adds
    // itself to the sizes of its parts. An action held in several places
    // (the same object twice in one sequence) counts in each.
    struct TreeSize {
        // Actions nested one in another along the longest branch: the calls
        // that start, update, copy or free the tree go this deep.
        std::uint32_t depth = 1;
        // Actions one pass of the tree plays, a repeat's inner action once:
        // what a copy or a reverse of it makes.
        std::uint64_t places = 1;
        // Actions one update reaches when no part hands over to another: a
        // spawn reaches both parts, a sequence the one running.
        std::uint64_t reach = 1;
        // Action updates that play the tree whole in one go, every
        // repetition counted; saturates instead of wrapping.
        std::uint64_t work = 1;

        bool operator==(const TreeSize& other) const
        {
            return depth == other.depth && places == other.places && reach == other.reach && work == other.work;
        }
        bool operator!=(const TreeSize& other) const { return !(*this == other); }
    };
    // The bounds a tree is refused past, where it is put together or where
    // a part of it changes what it holds (the composite's create answers
    // null, the setter changes nothing, with one log line). The depth keeps
    // the recursive calls on a tree within a small part of the main
    // thread's stack (a few hundred bytes a level); a million places is a
    // copy of about 160 MB, or a list of half a million actions, thousands
    // of times the longest choreography a game writes; the reach is what
    // every frame of the tree costs whatever happens, and fits in a quarter
    // of the update budget (UpdateBudget) so that every update also makes
    // progress.
    static constexpr std::uint32_t kMostDepth = 4096;
    static constexpr std::uint64_t kMostPlaces = std::uint64_t(1) << 20;
    static constexpr std::uint64_t kMostReach = std::uint64_t(1) << 16;

    const TreeSize& getTreeSize() const { return _treeSize; }
    // The size of an action holding `inner` (played `repetitions` times).
    static TreeSize sizeHolding(const TreeSize& inner, std::uint64_t repetitions = 1);
    // The size of an action holding two parts, updating both (a spawn) or
    // the one running (a sequence).
    static TreeSize sizeHoldingTwo(const TreeSize& one, const TreeSize& two, bool updatesBoth);

protected:
    Action();

    // Offers the update of `action` with progress t to a secondary script
    // engine when this action was made under one; true when the engine took
    // the update over and it must not be applied.
    bool sendUpdateEventToScript(float t, Action* action) const;
    // What an action holds, as its tree size counts it: one part played
    // `repetitions` times, or a pair updated both at once (a spawn) or one
    // at a time (a sequence). A null part counts for nothing.
    struct Holding {
        const Action* parts[2] = {nullptr, nullptr};
        bool pair = false;
        bool updatesBoth = false;
        std::uint64_t repetitions = 1;

        static Holding one(const Action* part, std::uint64_t repetitions = 1)
        {
            Holding holding;
            holding.parts[0] = part;
            holding.repetitions = repetitions;
            return holding;
        }
        static Holding two(const Action* first, const Action* second, bool updatesBoth)
        {
            Holding holding;
            holding.parts[0] = first;
            holding.parts[1] = second;
            holding.pair = true;
            holding.updatesBoth = updatesBoth;
            return holding;
        }
    };
    // An action about to hold what `holding` names (slot 0, then slot 1):
    // false, with one log line naming `who` and the reason, when a part is
    // this action or holds it through any chain of held actions (the action
    // would hold itself), or when the tree of this action or of an action
    // holding it would pass a bound. Otherwise the sizes of this action and
    // of the actions holding it become what they will be once the parts are
    // held in their slots (holdInSlot, right after).
    bool mayHold(const char* who, const Holding& holding);
    // A retaining setter for slot `index` (0 or 1) of a held action, which
    // counts this action among the part's holders; nothing when the slot
    // already holds it.
    template <class T> void holdInSlot(unsigned index, T*& slot, T* part)
    {
        if (slot == part) {
            return;
        }
        if (part) {
            part->retain();
        }
        dropSlot(index, slot);
        slot = part;
        if (part) {
            link(index, part);
        }
    }
    // Both slots of a pair: the new parts are kept alive until both slots
    // hold them, so a part given again in the other slot survives leaving
    // its old one.
    template <class T> void holdInSlots(T*& first, T* one, T*& second, T* two)
    {
        for (T* part : {one, two}) {
            if (part) {
                part->retain();
            }
        }
        holdInSlot(0, first, one);
        holdInSlot(1, second, two);
        for (T* part : {one, two}) {
            if (part) {
                part->release();
            }
        }
    }
    // Empties slot `index`, filled by holdInSlot.
    template <class T> void dropSlot(unsigned index, T*& slot)
    {
        if (T* part = slot) {
            slot = nullptr;
            unlink(index);
            part->release();
        }
    }

    Node* _originalTarget = nullptr; // not retained
    Node* _target = nullptr;         // not retained
    int _tag = INVALID_TAG;
    unsigned int _flags = 0;
    int _scriptType = 0;

private:
    // A slot of another action that holds this one.
    struct Holder {
        Action* action;
        std::uint32_t slot;
    };
    // Sizes an action would take while a change is checked, before any is
    // stored.
    using PendingSizes = std::unordered_map<const Action*, TreeSize>;

    void link(unsigned index, Action* part);
    void unlink(unsigned index);
    // The size this action takes from what it holds, a part's pending size
    // before its own.
    TreeSize sizeFromParts(const PendingSizes& pending) const;
    static TreeSize sizeOf(const Holding& holding, const PendingSizes& pending);
    // Whether `part` is this action or holds it through held actions.
    bool isOrHolds(const Action* part) const;
    // False, with one line, when `size` passes a bound; `whose` names the
    // tree in the line.
    static bool withinBounds(const char* who, const char* whose, const TreeSize& size);

    TreeSize _treeSize;
    // What this action holds (the parts of its slots) and how, for its size.
    Action* _held[2] = {nullptr, nullptr};
    bool _holdsPair = false;
    bool _updatesBoth = false;
    std::uint64_t _repetitions = 1;
    // The slots of other actions that hold this one, and where each of this
    // action's slots stands in its part's list.
    std::vector<Holder> _holders;
    std::uint32_t _holderIndex[2] = {0, 0};
};

} // namespace e2d
