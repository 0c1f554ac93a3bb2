/*
 * Sends the interpolated value and the key to the target on each update. Clones and reversed
 * copies are built by create from the stored settings, so they carry no progress or target over.
 */
#include "2d/actions/ActionTween.h"

#include "2d/actions/ActionTweenDelegate.h"
#include "2d/core/Node.h"
#include "base/RefMaking.h"

#include <new>

namespace e2d {

ActionTween* ActionTween::create(float duration, const std::string& key, float from, float to)
{
    // A failed allocation gives null here instead of throwing, and create then returns null.
    return initAutoreleased(new (std::nothrow) ActionTween(),
                            [&](ActionTween* made) { return made->initWithDuration(duration, key, from, to); });
}

bool ActionTween::initWithDuration(float duration, const std::string& key, float from, float to)
{
    if (!initWithRange(duration, from, to)) {
        return false;
    }
    _key = key;
    return true;
}

ActionTween* ActionTween::clone() const
{
    return create(_duration, _key, _from, _to);
}

ActionTween* ActionTween::reverse() const
{
    return create(_duration, _key, _to, _from);
}

void ActionTween::update(float time)
{
    // Looked up at run time because Node itself is not a delegate; a null target also gives null.
    if (auto* delegate = dynamic_cast<ActionTweenDelegate*>(_target)) {
        delegate->updateTweenAction(valueAt(time), _key);
    }
}

} // namespace e2d
