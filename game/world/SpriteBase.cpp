/*
 * Supplies the neutral defaults that world sprites override, and the shared helpers for
 * attributes, injury counts and directions. Attribute reads go through the server data pointer,
 * which may be null, and each reader has its own answer for that case. The direction helpers are
 * static and work on numbers alone, with 0 as up and counting clockwise.
 */
#include "world/SpriteBase.h"

#include "connection/SvrerData.h"

#include <algorithm>
#include <cmath>

namespace e2d {

namespace {

void (*s_deleteObserver)(SpriteBase*) = nullptr;

} // namespace

void SpriteBase::setDeleteObserver(void (*observer)(SpriteBase* sprite))
{
    s_deleteObserver = observer;
}

SpriteBase::~SpriteBase()
{
    // The subclass parts are already destroyed at this point, so the observer should treat the
    // pointer as an identity and not expect overridden methods to run.
    if (s_deleteObserver) {
        s_deleteObserver(this);
    }
}

SpriteBase::SpriteBase(SvrerData* data) : _svrData(data)
{
    // Without data the type stays 0, which is none of the Type values.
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

Value SpriteBase::getNetValue(int key) const
{
    if (!_svrData) {
        return Value();
    }
    const auto& attributes = _svrData->getAttributes();
    const auto found = attributes.find(key);
    if (found == attributes.end() || found->second.isNull()) {
        return Value();
    }
    // Goes through the virtual NetAttr, so a subclass override also applies here.
    return NetAttr(key);
}

void SpriteBase::setShaderName(const std::string&) {}

void SpriteBase::addInjury(int count)
{
    // Added in 64 bits so that the sum cannot overflow before it is limited: 3 plus -5 gives 0,
    // and INT32_MAX plus 1 stays INT32_MAX.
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
    // With 5 directions in the sheet, 6 becomes 2 mirrored; with 8, 6 is drawn as it is.
    if (direction >= 5 && direction <= 7 && direction >= dirCount) {
        *mirrored = true;
        return 8 - direction;
    }
    return direction;
}

int SpriteBase::pixelDirection(const Vec2& from, const Vec2& to)
{
    // Equal points would divide 0 by 0 below.
    if (from == to)
        return 4;
    // Single precision, as the cell directions: both sides must agree on
    // the sector of a diagonal move.
    float angle =
        static_cast<float>(static_cast<double>(std::atan((to.y - from.y) / (to.x - from.x))) * 57.295780490442965);
    // atan covers only the right half plane, so points to the left are turned by 180 degrees. A
    // move to (-1, 0) goes from 0 to 180, then 540, then back to 180.
    if (to.x < from.x)
        angle += 180.0f;
    if (!(to.y > from.y))
        angle += 360.0f;
    if (angle > 360.0f)
        angle -= 360.0f;
    // Coordinates that are not finite can end here; converting NaN to int below would be
    // undefined.
    if (std::isnan(angle))
        return 4;
    if (angle >= 337.5f || angle < 22.5f)
        return 2;
    // Sectors run counter-clockwise from 22.5 degrees, directions clockwise from up. 45 degrees
    // falls in sector 0, direction 1 (up right); 270 falls in sector 5, direction 4 (down).
    static const int kSectorDirs[7] = {1, 0, 7, 6, 5, 4, 3};
    const int sector = static_cast<int>((angle - 22.5f) / 45.0f);
    return kSectorDirs[std::min(std::max(sector, 0), 6)];
}

} // namespace e2d
