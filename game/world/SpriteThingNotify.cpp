// What the server and the scripts tell a living thing: moves, turns, skills,
// hits, death and relive, status changes.

#include "world/SpriteThing.h"

#include "2d/core/Director.h"
#include "2d/sprites/Sprite.h"
#include "base/Scheduler.h"
#include "connection/ProcMsgMgr.h"
#include "connection/SvrerData.h"
#include "world/ActionData.h"

namespace e2d {

namespace {

const char* const kDelayToDieKey = "delay_to_die";

ActionData* makeRecord(int action, int direction, int x, int y)
{
    ActionData* record = ActionData::create(direction);
    record->setInfo(ActionData::kInfoAction, action);
    record->setInfo(ActionData::kInfoX, x);
    record->setInfo(ActionData::kInfoY, y);
    return record;
}

// Takes an inclusive last frame and stores the frame after it: 3 to 7 becomes 3 and 8. A negative
// last frame is stored as 0, which no real last frame produces.
void setFrameRange(ActionData* record, int firstFrame, int lastFrame)
{
    record->setInfo(ActionData::kInfoFirstFrame, firstFrame < 0 ? 0 : firstFrame);
    record->setInfo(ActionData::kInfoEndFrame, lastFrame < 0 ? 0 : lastFrame + 1);
}

} // namespace

void SpriteThing::notifyWalk(int direction, int x, int y)
{
    pushAction(makeRecord(kActionWalk, direction, x, y));
}

void SpriteThing::notifyRun(int direction, int x, int y, int moveMode)
{
    // When this attribute is set a run is played as a walk: it goes through pushAction() and
    // moveMode is dropped.
    if (_pAttr[kPWalkForRun] != 0) {
        notifyWalk(direction, x, y);
        return;
    }
    ActionData* record = makeRecord(kActionRun, direction, x, y);
    record->setInfo(ActionData::kInfoMoveMode, moveMode);
    doForceAction(record);
}

void SpriteThing::notifyTurnDir(int direction)
{
    if (direction < 0 || direction > 7)
        return;
    // Both copies are written because both are read: skills and hits take the direction through
    // NetAttr(), the death action takes it from _pAttr.
    if (_svrData)
        _svrData->setNetValue(kKeyDirection, direction);
    _pAttr[kPDirection] = direction;
}

void SpriteThing::notifyUseSkill(int actionId, int x, int y, int duration, int firstFrame, int lastFrame, int mode)
{
    int direction = 0;
    // A target on the thing's own cell gives no direction, so the current one is kept.
    if (_pAttr[kPSettledX] == x && _pAttr[kPSettledY] == y)
        direction = NetAttr(kKeyDirection).asInt();
    else
        direction = ProcMsgMgr::logicPosDir(_pAttr[kPSettledX], _pAttr[kPSettledY], x, y);
    ActionData* record = makeRecord(actionId, direction, x, y);
    if (mode == 1)
        record->setInfo(ActionData::kInfoMoveMode, 1);
    else if (mode == 999)
        record->setInfo(ActionData::kInfoKeepFrameRate, 1);
    setFrameRange(record, firstFrame, lastFrame);
    record->setInfo(ActionData::kInfoDuration, duration);
    // During a walk or run the skill is pushed behind the movement; in other states it is forced
    // at once.
    if (_pAttr[kPAction] == kActionWalk || _pAttr[kPAction] == kActionRun)
        pushAction(record);
    else
        doForceAction(record);
}

// Like a skill, but the direction is taken from the target back to the settled cell. Thrown from
// (5,5) to (7,5), the thing faces (5,5), the side the blow came from.
void SpriteThing::notifyHitBack(int actionId, int x, int y, int duration, int firstFrame, int lastFrame)
{
    int direction = 0;
    if (_pAttr[kPSettledX] == x && _pAttr[kPSettledY] == y)
        direction = NetAttr(kKeyDirection).asInt();
    else
        direction = ProcMsgMgr::logicPosDir(x, y, _pAttr[kPSettledX], _pAttr[kPSettledY]);
    ActionData* record = makeRecord(actionId, direction, x, y);
    setFrameRange(record, firstFrame, lastFrame);
    record->setInfo(ActionData::kInfoMoveMode, 2);
    record->setInfo(ActionData::kInfoDuration, duration);
    doAction(record);
}

void SpriteThing::notifyInjury(int holdMs)
{
    // Holds back only the trail in refreshBloodBar(); the bar itself drops at once.
    if (_attached)
        _injuryHoldUntil = now() + holdMs;
}

void SpriteThing::notifyRecovery() {}

void SpriteThing::notifyJump() {}

// Marks the thing dead right away but plays the death action only after delayMs, through
// dieAfterDelay(). Without a Director the flags are set and no action follows.
void SpriteThing::notifyDead(int delayMs)
{
    showBloodBar(0, false);
    if (_svrData) {
        _svrData->setNetValue(kKeyDead, true);
        _svrData->setNetValue(kKeyDeathShown, false);
    }
    doSelected(false);
    if (!Director::hasInstance())
        return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    // A second death notice replaces the waiting one, so the delay counts from the latest call.
    scheduler->unschedule(kDelayToDieKey, this);
    const float interval = delayMs > 0 ? static_cast<float>(delayMs) / 1000.0f : 0.0f;
    scheduler->schedule([this](float) { dieAfterDelay(); }, this, interval, false, kDelayToDieKey);
}

void SpriteThing::dieAfterDelay()
{
    // The timer would repeat at its interval, so it is removed on its first run.
    if (Director::hasInstance())
        Director::getInstance()->getScheduler()->unschedule(kDelayToDieKey, this);
    ActionData* record = ActionData::create(_pAttr[kPDirection]);
    record->setInfo(ActionData::kInfoAction, kActionDie);
    // Earlier actions are dropped before the death action is handed over, so none of them plays in
    // between.
    removeAllActions();
    doAction(record);
}

void SpriteThing::notifyRelive()
{
    // Done before the dead check, so a waiting death action can't strike a thing that is alive
    // again.
    if (Director::hasInstance())
        Director::getInstance()->getScheduler()->unschedule(kDelayToDieKey, this);
    if (!_svrData || !NetAttr(kKeyDead).asBool())
        return;
    // Cleared before showBloodBar() below, which hides the bar of anything still marked dead.
    _svrData->setNetValue(kKeyDead, false);
    // The settled and logic cells both take the server's cell, so no unfinished move from before
    // the death remains.
    _pAttr[kPSettledX] = NetAttr(kKeyCellX).asInt();
    _pAttr[kPSettledY] = NetAttr(kKeyCellY).asInt();
    _pAttr[kPLogicX] = _pAttr[kPSettledX];
    _pAttr[kPLogicY] = _pAttr[kPSettledY];
    setLogicPos(_pAttr[kPLogicX], _pAttr[kPLogicY]);
    _pAttr[kPDeathShown] = 0;
    if (Node* root = getSprite())
        root->setVisible(true);
    doIdle();
    // The main player may be revived before its new hp arrives; 1 keeps showBloodBar() from
    // treating it as dead.
    if (_type == kMainPlayer && NetAttr(kKeyHp).asDouble() <= 0)
        _svrData->setNetValue(kKeyHp, 1);
    showBloodBar(0, false);
}

// Moves the thing without a walk: both cells and the drawn position are set first, then an idle
// action is forced, so the record needs no cell.
void SpriteThing::notifyForceMove(int direction, int x, int y)
{
    ActionData* record = ActionData::create(direction);
    record->setInfo(ActionData::kInfoAction, kActionIdle);
    _pAttr[kPSettledX] = _pAttr[kPLogicX] = x;
    _pAttr[kPSettledY] = _pAttr[kPLogicY] = y;
    setLogicPos(x, y);
    doForceAction(record);
}

void SpriteThing::notifyStopMove(int direction, int x, int y)
{
    _pAttr[kPSettledX] = _pAttr[kPLogicX] = x;
    _pAttr[kPSettledY] = _pAttr[kPLogicY] = y;
    _pAttr[kPDirection] = direction;
    doIdle();
}

void SpriteThing::notifyFollowerPos(int direction, int x, int y)
{
    cancleMoving();
    doForceAction(makeRecord(kActionFollowMove, direction, x, y));
}

// value counts only for stealth. Invisible and frozen are read from _pAttr, which must hold the
// new state before this is called.
void SpriteThing::notifyStatisChange(int kind, int value)
{
    if (!_attached)
        return;
    switch (kind) {
    case kStatusInvisible:
        // A thing hidden by its attribute is left alone, so the end of invisibility doesn't reveal
        // it.
        if (!NetAttr(kKeyHidden).asBool() && _bodySprite)
            _bodySprite->setVisible(_pAttr[kPInvisible] == 0);
        break;
    case kStatusFrozen:
        if (_pAttr[kPFrozen] != 0) {
            actionReset();
            cancleMoving();
            _animDone = true;
            if (_loadingShown)
                doIdle();
        } else {
            doIdle();
        }
        break;
    case kStatusStealth:
        _stealth = value == 1;
        // The player's own things stay visible at 170 of 255; others vanish completely.
        if (_stealth)
            setOpacity(_mine || _type == kMainPlayer ? 170 : 0);
        else
            setOpacity(255);
        break;
    default:
        break;
    }
}

} // namespace e2d
