/*
 * Implements the base action, whose run operations do almost nothing, and the bookkeeping that
 * keeps trees of actions finite and bounded. Each action knows the parts in its two slots and, in
 * the other direction, the slots of other actions that hold it. A composite first asks mayHold,
 * which rejects cycles and oversized trees and stores the new sizes, and then fills its slots,
 * which updates the links through link and unlink. Nothing may come between these two steps,
 * because the stored sizes already describe the parts about to be held.
 */
#include "2d/actions/Action.h"

#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/StringUtils.h"

#include <algorithm>
#include <unordered_set>

namespace e2d {

namespace {

constexpr std::uint64_t kSaturated = ~std::uint64_t(0);

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // Compares against the room left instead of adding first, as the sum itself could wrap.
    return a > kSaturated - b ? kSaturated : a + b;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    // The zero test also guards the division.
    return a != 0 && b > kSaturated / a ? kSaturated : a * b;
}

} // namespace

// Repetitions multiply only the work. An inner tree of depth 2 with 3 places and work 3, repeated
// 5 times, gives depth 3, places 4 and work 16.
Action::TreeSize Action::sizeHolding(const TreeSize& inner, std::uint64_t repetitions)
{
    TreeSize size;
    size.depth = inner.depth + 1;
    size.places = saturatingAdd(inner.places, 1);
    size.reach = saturatingAdd(inner.reach, 1);
    size.work = saturatingAdd(saturatingMultiply(inner.work, repetitions), 1);
    return size;
}

Action::TreeSize Action::sizeHoldingTwo(const TreeSize& one, const TreeSize& two, bool updatesBoth)
{
    TreeSize size;
    size.depth = std::max(one.depth, two.depth) + 1;
    size.places = saturatingAdd(saturatingAdd(one.places, two.places), 1);
    // Parts with reach 3 and 5 give 9 when both are updated together, but 6 when they take turns.
    size.reach = saturatingAdd(updatesBoth ? saturatingAdd(one.reach, two.reach) : std::max(one.reach, two.reach), 1);
    size.work = saturatingAdd(saturatingAdd(one.work, two.work), 1);
    return size;
}

namespace {

// What a missing part adds to its holder's size: nothing.
constexpr Action::TreeSize kNoPart{0, 0, 0, 0};

} // namespace

// A size equal to a bound still passes. The work is not limited here, so a long repeat is not
// refused for its length.
bool Action::withinBounds(const char* who, const char* whose, const TreeSize& size)
{
    if (size.depth > kMostDepth) {
        log("%s: refused: %s would nest %u actions deep, more than %u", who, whose, size.depth, kMostDepth);
        return false;
    }
    if (size.places > kMostPlaces) {
        log("%s: refused: one pass of %s would play %llu actions (a shared one once per place), more than %llu", who,
            whose, static_cast<unsigned long long>(size.places), static_cast<unsigned long long>(kMostPlaces));
        return false;
    }
    if (size.reach > kMostReach) {
        log("%s: refused: one update of %s would reach %llu actions (a shared one once per place), more than %llu", who,
            whose, static_cast<unsigned long long>(size.reach), static_cast<unsigned long long>(kMostReach));
        return false;
    }
    return true;
}

Action::TreeSize Action::sizeOf(const Holding& holding, const PendingSizes& pending)
{
    // A missing part counts as all zeros, so a holder with only null parts has depth 1, like a
    // plain action. A pending size wins over the stored one, which lets a change be computed in
    // full before it is applied.
    auto partSize = [&pending](const Action* part) -> const TreeSize& {
        if (!part) {
            return kNoPart;
        }
        const auto found = pending.find(part);
        return found != pending.end() ? found->second : part->_treeSize;
    };
    if (holding.pair) {
        return sizeHoldingTwo(partSize(holding.parts[0]), partSize(holding.parts[1]), holding.updatesBoth);
    }
    return sizeHolding(partSize(holding.parts[0]), holding.repetitions);
}

Action::TreeSize Action::sizeFromParts(const PendingSizes& pending) const
{
    Holding holding;
    holding.parts[0] = _held[0];
    holding.parts[1] = _held[1];
    holding.pair = _holdsPair;
    holding.updatesBoth = _updatesBoth;
    holding.repetitions = _repetitions;
    return sizeOf(holding, pending);
}

bool Action::isOrHolds(const Action* part) const
{
    if (part == this) {
        return true;
    }
    // Sizes are exact: whatever holds this action is deeper than it, and
    // what part holds is shallower than part.
    if (part->_treeSize.depth <= _treeSize.depth) {
        return false;
    }
    // Searches upwards from this action through its holders instead of down through the part's
    // tree. Holders at least as deep as the part cannot be inside it and are skipped, and the
    // visited set keeps shared actions from being expanded repeatedly.
    std::vector<const Action*> toVisit{this};
    std::unordered_set<const Action*> visited;
    while (!toVisit.empty()) {
        const Action* action = toVisit.back();
        toVisit.pop_back();
        for (const Holder& holder : action->_holders) {
            if (holder.action == part) {
                return true;
            }
            if (holder.action->_treeSize.depth < part->_treeSize.depth && visited.insert(holder.action).second) {
                toVisit.push_back(holder.action);
            }
        }
    }
    return false;
}

// Works in two phases: everything is computed into pending and checked, and only then stored, so a
// refusal leaves all sizes as they were. It neither retains nor links the parts.
bool Action::mayHold(const char* who, const Holding& holding)
{
    for (const Action* part : holding.parts) {
        if (part && isOrHolds(part)) {
            log("%s: refused: it would hold itself%s", who, part == this ? "" : " (through the actions it would hold)");
            return false;
        }
    }
    PendingSizes pending;
    const TreeSize size = sizeOf(holding, pending);
    if (!withinBounds(who, "it", size)) {
        return false;
    }
    // The actions holding this one grow or shrink with it: each is checked
    // against the bounds with its new size before anything changes.
    if (!_holders.empty() && size != _treeSize) {
        pending.emplace(this, size);
    }
    std::vector<const Action*> changed;
    if (!pending.empty()) {
        changed.push_back(this);
    }
    while (!changed.empty()) {
        const Action* action = changed.back();
        changed.pop_back();
        for (const Holder& holder : action->_holders) {
            const TreeSize grown = holder.action->sizeFromParts(pending);
            const auto found = pending.find(holder.action);
            // An unchanged size ends the climb on this branch. A holder reached by several paths
            // may be computed more than once, each time from the latest pending sizes. The climb
            // ends because the held actions form no cycle.
            if (grown == (found != pending.end() ? found->second : holder.action->_treeSize)) {
                continue;
            }
            if (!withinBounds(who, "an action holding it", grown)) {
                return false;
            }
            pending[holder.action] = grown;
            changed.push_back(holder.action);
        }
    }
    _treeSize = size;
    for (const auto& entry : pending) {
        // The map's keys are const only because the checks need no more; the sizes of the holders
        // are written here.
        const_cast<Action*>(entry.first)->_treeSize = entry.second;
    }
    // Kept so that sizeFromParts can recompute this action later, when one of its parts changes.
    _holdsPair = holding.pair;
    _updatesBoth = holding.updatesBoth;
    _repetitions = holding.repetitions;
    return true;
}

// The slot must be empty, as dropSlot leaves it. The position is read before the push, so it is
// the index of the new entry.
void Action::link(unsigned index, Action* part)
{
    _held[index] = part;
    _holderIndex[index] = static_cast<std::uint32_t>(part->_holders.size());
    part->_holders.push_back(Holder{this, index});
}

void Action::unlink(unsigned index)
{
    Action* part = _held[index];
    _held[index] = nullptr;
    if (!part) {
        return;
    }
    // The last holder of the list takes the place of this one.
    std::vector<Holder>& holders = part->_holders;
    const std::uint32_t at = _holderIndex[index];
    // Removal takes constant time but doesn't keep the order. Removing A from {A, B, C} gives {C,
    // B}, and C's recorded index must then change from 2 to 0. When the removed entry is the last
    // one, nothing has moved and the check below skips the correction.
    holders[at] = holders.back();
    holders.pop_back();
    if (at < holders.size()) {
        holders[at].action->_holderIndex[holders[at].slot] = at;
    }
}

Action::Action()
{
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
        // Read once at construction, so an engine installed later doesn't affect existing actions.
        _scriptType = engine->getScriptType();
    }
}

Action::~Action() = default;

std::string Action::description() const
{
    return StringUtils::format("<Action | Tag = %d", _tag);
}

Action* Action::clone() const
{
    return nullptr;
}

Action* Action::reverse() const
{
    return nullptr;
}

// A subclass that takes time must override this, or it counts as finished at once.
bool Action::isDone() const
{
    return true;
}

void Action::startWithTarget(Node* target)
{
    _originalTarget = target;
    _target = target;
}

void Action::stop()
{
    _target = nullptr;
}

void Action::step(float /*dt*/) {}

void Action::update(float /*time*/) {}

bool Action::sendUpdateEventToScript(float t, Action* action) const
{
    if (_scriptType != ScriptEngineProtocol::kScriptTypeSecondary) {
        // False tells the caller to apply the update itself.
        return false;
    }
    // Event 0 is the update event of an action.
    return ScriptEngineManager::sendActionEventToScript(action, 0, &t);
}

} // namespace e2d
