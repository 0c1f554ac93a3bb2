/*
 * Keeps one mute and one enabled setting and pushes changes to its children, which it co-owns
 * through shared pointers.
 */
#include "audio/CDAudioInterruptTargetGroup.h"

#include <algorithm>

CDAudioInterruptTargetGroup::CDAudioInterruptTargetGroup()
{
    _children.reserve(32);
}

void CDAudioInterruptTargetGroup::addAudioInterruptTarget(const std::shared_ptr<CDAudioInterruptProtocol>& target)
{
    if (!target)
        return;
    // The group's settings overwrite whatever the target had before. Adding it twice stores it
    // twice.
    target->setMute(_mute);
    target->setEnabled(_enabled);
    _children.push_back(target);
}

void CDAudioInterruptTargetGroup::removeAudioInterruptTarget(const std::shared_ptr<CDAudioInterruptProtocol>& target)
{
    _children.erase(std::remove(_children.begin(), _children.end(), target), _children.end());
}

void CDAudioInterruptTargetGroup::setMute(bool mute)
{
    // An unchanged value is not sent again, so a child altered on its own keeps its setting until
    // the group's value really changes.
    if (mute == _mute)
        return;
    _mute = mute;
    for (auto& child : _children)
        child->setMute(mute);
}

void CDAudioInterruptTargetGroup::setEnabled(bool enabled)
{
    if (enabled == _enabled)
        return;
    _enabled = enabled;
    for (auto& child : _children)
        child->setEnabled(enabled);
}
