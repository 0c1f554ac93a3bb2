#include "world/SpriteBase.h"

#include "connection/SvrerData.h"

namespace e2d {

SpriteBase::SpriteBase(SvrerData* data) : _svrData(data)
{
    if (_svrData)
        _type = static_cast<int16_t>(_svrData->NetAttr(kKeyType).asInt());
}

void SpriteBase::setLogicPos(int, int) {}

Vec2 SpriteBase::getLogicPosition() const
{
    return Vec2(static_cast<float>(getLogicX()), static_cast<float>(getLogicY()));
}

void SpriteBase::attach(Node*) {}

void SpriteBase::removeSpriteEffect(const std::string&) {}

bool SpriteBase::handleTouch(const Vec2&)
{
    return false;
}

bool SpriteBase::checkTouchThing(const Vec2&)
{
    return false;
}

void SpriteBase::doSelected(bool) {}

void SpriteBase::updateName(bool) {}

void SpriteBase::refreshOthersName(bool) {}

void SpriteBase::setShowOrHide(bool) {}

Value SpriteBase::NetAttr(int key) const
{
    if (!_svrData)
        return Value(false);
    return _svrData->NetAttr(static_cast<int16_t>(key));
}

void SpriteBase::setShaderName(const std::string&) {}

void SpriteBase::addInjury(int count)
{
    const int64_t sum = static_cast<int64_t>(_injuryCount) + count;
    _injuryCount = sum < 0 ? 0 : sum > INT32_MAX ? INT32_MAX : static_cast<int>(sum);
}

void SpriteBase::directionStep(int direction, int* dx, int* dy)
{
    static const int kSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
    if (direction < 0 || direction > 7) {
        *dx = *dy = 0;
        return;
    }
    *dx = kSteps[direction][0];
    *dy = kSteps[direction][1];
}

int SpriteBase::drawnDirection(int direction, int dirCount, bool* mirrored)
{
    *mirrored = false;
    if (direction >= 5 && direction <= 7 && direction >= dirCount) {
        *mirrored = true;
        return 8 - direction;
    }
    return direction;
}

} // namespace e2d
