#include "2d/actions/Action.h"

#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/StringUtils.h"

#include <algorithm>

namespace e2d {

namespace {

constexpr std::uint64_t kSaturated = ~std::uint64_t(0);

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kSaturated - b ? kSaturated : a + b;
}

std::uint64_t saturatingMultiply(std::uint64_t a, std::uint64_t b)
{
    return a != 0 && b > kSaturated / a ? kSaturated : a * b;
}

} // namespace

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
    size.reach = saturatingAdd(updatesBoth ? saturatingAdd(one.reach, two.reach) : std::max(one.reach, two.reach), 1);
    size.work = saturatingAdd(saturatingAdd(one.work, two.work), 1);
    return size;
}

bool Action::mayHold(const char* who, const TreeSize& size, std::initializer_list<const Action*> parts)
{
    for (const Action* part : parts) {
        if (part == this) {
            log("%s: refused: an action cannot hold itself", who);
            return false;
        }
    }
    if (_holders > 0) {
        log("%s: refused: another action holds it, so what it holds cannot change", who);
        return false;
    }
    if (size.depth > kMostDepth) {
        log("%s: refused: it would nest %u actions deep, more than %u", who, size.depth, kMostDepth);
        return false;
    }
    if (size.places > kMostPlaces) {
        log("%s: refused: one pass of it would play %llu actions (a shared one once per place), more than %llu", who,
            static_cast<unsigned long long>(size.places), static_cast<unsigned long long>(kMostPlaces));
        return false;
    }
    if (size.reach > kMostReach) {
        log("%s: refused: one update of it would reach %llu actions (a shared one once per place), more than %llu", who,
            static_cast<unsigned long long>(size.reach), static_cast<unsigned long long>(kMostReach));
        return false;
    }
    _treeSize = size;
    return true;
}

Action::Action()
{
    if (ScriptEngineProtocol* engine = ScriptEngineManager::getInstalledEngine()) {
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
        return false;
    }
    // Event 0 is the update event of an action.
    return ScriptEngineManager::sendActionEventToScript(action, 0, &t);
}

} // namespace e2d
