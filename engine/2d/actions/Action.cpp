#include "2d/actions/Action.h"

#include "base/Log.h"
#include "base/ScriptEngineManager.h"
#include "base/ScriptEngineProtocol.h"
#include "base/StringUtils.h"

namespace e2d {

bool Action::takeUpdateCost(const char* who, std::uint64_t cost)
{
    if (cost > kMostUpdateCost) {
        log("%s: one update would reach %llu actions (shared ones once per place), more than %llu; refused", who,
            static_cast<unsigned long long>(cost), static_cast<unsigned long long>(kMostUpdateCost));
        return false;
    }
    _updateCost = cost;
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
