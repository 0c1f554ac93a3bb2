#include "2d/motion/TintTo.h"

#include "2d/core/Node.h"

namespace e2d {

TintTo* TintTo::create(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    auto* action = new TintTo();
    action->initWithDuration(duration, red, green, blue);
    action->autorelease();
    return action;
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!ActionInterval::initWithDuration(duration)) {
        return false;
    }
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const
{
    return create(_duration, _to);
}

TintTo* TintTo::reverse() const
{
    return nullptr;
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _from = target->getColor();
    }
}

namespace {

std::uint8_t tintToChannel(int from, int to, float time)
{
    return static_cast<std::uint8_t>(static_cast<int>(from + (to - from) * time));
}

} // namespace

void TintTo::update(float time)
{
    if (_target) {
        _target->setColor(Color3B(tintToChannel(_from.r, _to.r, time), tintToChannel(_from.g, _to.g, time),
                                  tintToChannel(_from.b, _to.b, time)));
    }
}

} // namespace e2d
