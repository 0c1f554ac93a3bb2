// Names, the second text line, selection, the head blood bar and the set-up
// that runs shortly after attach.

#include "world/SpriteThing.h"

#include "2d/core/Director.h"
#include "2d/draw/ProgressTimer.h"
#include "2d/draw/ProgressTo.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrameCache.h"
#include "base/Scheduler.h"
#include "connection/LuaObjectBridge.h"
#include "connection/SvrerData.h"
#include "ui/widgets/LoadingBar.h"
#include "ui/widgets/Text.h"

#include <cmath>

namespace e2d {

namespace {

// Scheduler key of the repeating refreshBloodBar() call; together with this as target it
// identifies one thing's timer.
const char* const kRefreshBloodKey = "refresh_blood";
const Color4B kWhite(255, 255, 255, 255);
const Color4B kGreen(0, 255, 0, 255);
const Color4B kNamedThingColour(187, 255, 238, 255);
const Color4B kSecondLineColour(89, 165, 239, 255);
const Color4B kOutline(0, 0, 0, 255);

// Shared by all things: once one has built its name, others that want to show theirs wait until
// clearNameShown() resets it.
bool s_nameShownThisFrame = false;

// Percent of hp in max hp, kept within 0..100 (0 without a max).
float percentOf(double hp, double maxHp)
{
    // Written as a negated test so that a max that is not a number also gives 0.
    if (!(maxHp > 0))
        return 0;
    const double p = hp / maxHp * 100.0;
    // 30 of 120 gives 25; 150 of 100 is cut to 100 and a negative hp to 0.
    return static_cast<float>(p < 0 ? 0 : p > 100 ? 100 : p);
}

} // namespace

void SpriteThing::clearNameShown()
{
    s_nameShownThisFrame = false;
}

bool SpriteThing::isNameShown()
{
    return s_nameShownThisFrame;
}

// Only notes the wish. The labels change in realUpdateName(), so several calls before it runs cost
// one rebuild and the last one wins.
void SpriteThing::updateName(bool show)
{
    _showName = show;
    _nameDirty = true;
}

// Needs _nameSprite, which realUpdateName() checks first. The label belongs to that sprite as a
// child; the caller keeps a plain pointer and must null it when the label is removed. Returns null
// if the label can't be created.
ui::Text* SpriteThing::makeNameLabel(const Color4B& color, bool centred)
{
    ui::Text* label = ui::Text::create(NetAttr(kKeyName).asString(), "", static_cast<float>(_nameSize));
    if (!label)
        return nullptr;
    label->setName("mNameLabel");
    label->setTextColor(color);
    if (centred) {
        label->setAnchorPoint(Vec2(0.5f, 0));
        label->setTextHorizontalAlignment(TextHAlignment::CENTER);
    }
    _nameSprite->addChild(label);
    return label;
}

void SpriteThing::removeNameLabels(bool withOther)
{
    if (!_nameLabel)
        return;
    _nameLabel->removeFromParent();
    _nameLabel = nullptr;
    if (withOther && _otherLabel) {
        _otherLabel->removeFromParent();
        _otherLabel = nullptr;
    }
}

// Carries out what updateName() asked for. Each early return leaves _nameDirty set, so the request
// is tried again on a later call instead of being lost.
void SpriteThing::realUpdateName()
{
    if (!_nameDirty)
        return;
    // Only showing is limited to one thing per round; hiding goes through at once because it
    // builds nothing.
    if (isNameShown() && _showName)
        return;
    if (!rootShown() || !_nameSprite)
        return;
    // Taken after the root check, so a thing that can't be drawn yet doesn't use up the turn of
    // another.
    if (_showName)
        s_nameShownThisFrame = true;
    _nameDirty = false;

    const std::string id = entityId();
    switch (_type) {
    case kNpc:
    case kNpcMonster: {
        if (!_showName) {
            removeNameLabels(false);
            break;
        }
        const Value image = NetAttr(kKeyNameImage);
        // A plain label is made only when the name image is present as a string and empty. A
        // missing image or a named one leaves the drawing to the script called below.
        if (!_nameLabel && image.getType() == Value::Type::STRING && image.asString().empty())
            _nameLabel = makeNameLabel(kGreen, true);
        _nameSprite->setPosition(Vec2(25, 10));
        LuaObjectBridge::doLuaBySOS("set_npc_name", id.c_str(), _nameSprite, "cc.Sprite");
        break;
    }
    case kOtherPlayer:
    case kMainPlayer:
        if (!_showName) {
            removeNameLabels(true);
            break;
        }
        if (!_nameLabel)
            _nameLabel = makeNameLabel(kWhite, false);
        _nameSprite->setPosition(Vec2(25, 10));
        refreshOthersName(true);
        LuaObjectBridge::doLuaBySOS("show_player_title", id.c_str(), _nameSprite, "cc.Sprite");
        break;
    case kMonster:
        if (!_showName) {
            removeNameLabels(false);
            break;
        }
        if (!_nameLabel) {
            // The colour is chosen when the label is made; a later change of owner doesn't
            // recolour an existing label here.
            const bool players = NetAttr(kKeyMonsterOwner).asInt() == kMainPlayer;
            _nameLabel = makeNameLabel(players ? kGreen : kWhite, true);
        }
        _nameSprite->setPosition(Vec2(25, 10));
        if (_nameLabel)
            LuaObjectBridge::doLuaBySOS("set_monster_name", id.c_str(), _nameLabel, "cc.Label");
        break;
    case kHero:
    case kFollower:
        if (!_showName) {
            removeNameLabels(true);
            break;
        }
        if (!_nameLabel)
            _nameLabel = makeNameLabel(_heroMine && _mine ? kGreen : kWhite, false);
        // Sets the text again even on an existing label, so a renamed hero or follower is updated.
        // The player branch above sets it only on creation.
        if (_nameLabel)
            _nameLabel->setString(NetAttr(kKeyName).asString());
        _nameSprite->setPosition(Vec2(25, 10));
        refreshOthersName(true);
        if (_nameLabel)
            LuaObjectBridge::doLuaBySOS("show_hero_title", id.c_str(), _nameSprite, "cc.Sprite");
        break;
    case kNamedThing:
        if (!_showName) {
            removeNameLabels(true);
            break;
        }
        if (!_nameLabel)
            _nameLabel = makeNameLabel(kNamedThingColour, false);
        _nameSprite->setPosition(Vec2(25, 10));
        break;
    default:
        break;
    }
}

// Keeps the second line in step with its attribute: an empty text removes the label, otherwise the
// existing label is reused or a new one is made. The argument is not used.
void SpriteThing::refreshOthersName(bool)
{
    if (!_attached || !_nameSprite)
        return;
    const Value line = NetAttr(kKeySecondLine);
    const std::string text = line.asBool() ? line.asString() : std::string();
    if (text.empty()) {
        if (_otherLabel) {
            _otherLabel->removeFromParent();
            _otherLabel = nullptr;
        }
        return;
    }
    if (_otherLabel) {
        _otherLabel->setString(text);
    } else {
        _otherLabel = ui::Text::create(text, "", static_cast<float>(_nameSize));
        if (!_otherLabel)
            return;
        _otherLabel->setName("mOtherLabel");
        _otherLabel->setPositionY(20);
        _nameSprite->addChild(_otherLabel);
    }
    _otherLabel->setTextColor(kSecondLineColour);
    // For things other than players the size is applied again to a reused label, so a changed
    // _nameSize takes effect.
    if (_type != kOtherPlayer && _type != kMainPlayer)
        _otherLabel->setFontSize(static_cast<float>(_nameSize));
}

// The first part runs only when the selection changes, the switch on each call. Selecting the same
// monster again therefore calls showBloodBar() again and restarts its ten seconds.
void SpriteThing::doSelected(bool selected)
{
    if (!_attached)
        return;
    if (selected != _selected) {
        if (selected) {
            if (_bodySprite)
                _bodySprite->setVisible(true);
            updateModel();
            updateName(_showName);
        } else {
            // Selecting forces the body visible, so deselecting has to return to what the hidden
            // attribute says.
            setShowOrHide(!NetAttr(kKeyHidden).asBool());
        }
    }
    // Stored after the change was handled: the calls above still see the old value in _selected.
    _selected = selected;
    switch (_type) {
    case kOtherPlayer:
        if (selected)
            showBloodBar(0, true);
        break;
    case kMonster:
    case kNpcMonster:
        // Replaces the wish noted above: a selected monster shows its name, an unselected one only
        // if its attribute allows names without selection.
        updateName(selected ? true : NetAttr(kKeyNameWithoutSelection).asBool());
        if (selected)
            showBloodBar(0, true);
        break;
    default:
        break;
    }
}

// Order matters: the bar must exist before its visibility is settled, and the listener comes last
// so that scripts find the bar in place. The name is only requested by then and its label may not
// exist yet.
void SpriteThing::onDeferredSetup()
{
    if (!_attached)
        return;
    if (_pAttr[kPAction] == kActionIdle)
        doIdle();
    createBloodBar();
    // A bar shown before the set-up ran (a selection, or a script showing it
    // by force right after the attach) stays shown: only bars nobody asked
    // for start hidden.
    showBloodBar(0, _selected || (_bloodBg && _bloodBg->isVisible()));
    switch (_type) {
    case kNpc:
    case kOtherPlayer:
    case kHero:
    case kNamedThing:
    case kNpcMonster:
    case kFollower:
    case kMainPlayer:
        updateName(true);
        break;
    case kMonster:
        if (NetAttr(kKeyNameWithoutSelection).asBool())
            updateName(true);
        break;
    default:
        break;
    }
    const std::string listener = listenerName(kListenerSetupDone);
    if (!listener.empty())
        LuaObjectBridge::doLuaBy3String(listener.c_str(), entityId().c_str(), "", "");
}

// Mode 1 builds the hp number and the bar, mode 2 the bar alone, other modes nothing. Parts that
// exist are skipped, so it can be called repeatedly.
void SpriteThing::createBloodBar()
{
    if (!_attached || !_rootSprite)
        return;
    const int mode = NetAttr(kKeyBloodMode).asInt();
    if (mode != 1 && mode != 2)
        return;
    if (mode == 1 && !_hpLabel) {
        _hpLabel = ui::Text::create("", "", 12);
        if (_hpLabel) {
            _hpLabel->setName("mHpLabel");
            _hpLabel->setAnchorPoint(Vec2(0.5f, 0));
            _hpLabel->setTextHorizontalAlignment(TextHAlignment::CENTER);
            _hpLabel->setTextColor(kWhite);
            _hpLabel->enableOutline(kOutline, 1);
            // A child of the root and not of the bar background, so the number can show while the
            // bar is hidden.
            _rootSprite->addChild(_hpLabel, 5);
        }
    }
    if (_bloodBg)
        return;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // Without the frame nothing is stored in _bloodBg, so a later call tries again once the sheet
    // is in the cache.
    if (!frames->getSpriteFrameByName("headbar_bg.png"))
        return;
    _bloodBg = Sprite::createWithSpriteFrameName("headbar_bg.png");
    if (!_bloodBg)
        return;
    _bloodBg->setName("mBloodBg");
    // Built hidden: showBloodBar decides whether it shows.
    _bloodBg->setVisible(false);
    _rootSprite->addChild(_bloodBg, 5);
    const Vec2 centre(_bloodBg->getContentSize().width * 0.5f, 3);

    _bloodBar = ui::LoadingBar::create("headbar_hp.png", ui::Widget::TextureType::PLIST, 100);
    if (_bloodBar) {
        _bloodBar->setPosition(centre);
        _bloodBg->addChild(_bloodBar, 10);
    }
    Sprite* trail = frames->getSpriteFrameByName("headbar_canying.png")
                        ? Sprite::createWithSpriteFrameName("headbar_canying.png")
                        : nullptr;
    _bloodTrail = trail ? ProgressTimer::create(trail) : nullptr;
    if (_bloodTrail) {
        _bloodTrail->setPosition(centre);
        // Midpoint 0 with a change rate on x only makes the trail shrink towards its left end.
        _bloodTrail->setMidpoint(Vec2(0, 0.5f));
        _bloodTrail->setType(ProgressTimer::Type::BAR);
        _bloodTrail->setBarChangeRate(Vec2(1, 0));
        // Order 5 is beneath the bar's 10, so the trail is seen only where it reaches beyond the
        // current hp.
        _bloodBg->addChild(_bloodTrail, 5);
    }
}

// change is the signed hp difference just applied, negative for damage. force matters only for
// monsters that aren't _heroMine, whose bar and number stay hidden without it.
void SpriteThing::showBloodBar(int change, bool force)
{
    if (!rootShown() || !Director::hasInstance())
        return;
    // Asked before the deferred set-up built the bar: build it now, so that
    // the request is not lost.
    if (!_bloodBg)
        createBloodBar();
    _hp = NetAttr(kKeyHp).asDouble();
    _maxHp = NetAttr(kKeyMaxHp).asDouble();
    bool bar = LuaObjectBridge::getGlobalValue("G_ShowHeadHp").asInt() == 1;
    bool number = LuaObjectBridge::getGlobalValue("G_ShowHeadHpNum").asInt() == 1;
    if (_type == kMonster && !_heroMine) {
        bar = bar && force;
        number = number && force;
    }
    if (_hp <= 0 || NetAttr(kKeyDead).asBool())
        bar = number = false;
    if (_bloodBg)
        _bloodBg->setVisible(bar);
    if (_hpLabel)
        _hpLabel->setVisible(number);

    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!bar && !number) {
        // -1 means no show time is running, and refreshBloodBar() then applies no time limit.
        _lastBloodShow = -1;
        _shownPercent = 0;
        scheduler->unschedule(kRefreshBloodKey, this);
    } else if (_bloodBg) {
        if (_bloodBar)
            _bloodBar->setPercent(percentOf(_hp, _maxHp));
        // The trail starts at the hp before the change: 60 of 100 after a change of -20 sets the
        // bar to 60 and the trail to 80.
        if (_bloodTrail)
            _bloodTrail->setPercentage(percentOf(_hp - change, _maxHp));
        // Set to 0 so that the next refresh sees a difference and starts the trail moving towards
        // the bar.
        _shownPercent = 0;
        _lastBloodShow = now();
        // A timer that already runs is kept; scheduling on each hit would put off its next tick.
        if (!scheduler->isScheduled(kRefreshBloodKey, this))
            scheduler->schedule([this](float) { refreshBloodBar(); }, this, 0.1f, false, kRefreshBloodKey);
        if (number && _hpLabel)
            LuaObjectBridge::doLuaBySOS("set_hp_text", entityId().c_str(), _hpLabel, "cc.Label");
    }
    refreshHeadPos();
}

// Runs every 0.1 seconds while the bar or number is shown. It reads hp afresh, hides everything on
// death and removes its own timer when there is nothing left to update.
void SpriteThing::refreshBloodBar()
{
    if (!rootShown() || !Director::hasInstance())
        return;
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    if (!_bloodBg) {
        scheduler->unschedule(kRefreshBloodKey, this);
        return;
    }
    _hp = NetAttr(kKeyHp).asDouble();
    _maxHp = NetAttr(kKeyMaxHp).asDouble();
    const bool dead = _hp <= 0 || NetAttr(kKeyDead).asBool();
    bool hide = dead;
    // A monster's bar goes 10 seconds after the last showBloodBar() that showed it; other types
    // keep theirs until death.
    if (_type == kMonster && _lastBloodShow != -1)
        hide = dead || now() - _lastBloodShow > 10000;
    if (hide) {
        _bloodBg->setVisible(false);
        if (_hpLabel)
            _hpLabel->setVisible(false);
        _lastBloodShow = -1;
        _shownPercent = 0;
        scheduler->unschedule(kRefreshBloodKey, this);
        refreshHeadPos();
        return;
    }
    if (!_bloodBg->isVisible())
        return;
    const float p = percentOf(_hp, _maxHp);
    if (_bloodBar)
        _bloodBar->setPercent(p);
    // Changes of up to one percent don't move the trail. During an injury hold _shownPercent stays
    // as it was, so a later tick picks the movement up.
    if (std::fabs(_shownPercent - p) > 1 && now() >= _injuryHoldUntil) {
        if (_bloodTrail) {
            _bloodTrail->stopAllActions();
            // One hundredth of a second per percent: from 80 to 60 takes 0.2 seconds. The earlier
            // action is stopped first, or two would drive the same value.
            const float seconds = std::fabs(_bloodTrail->getPercentage() - p) * 0.01f;
            _bloodTrail->runAction(ProgressTo::create(seconds, p));
        }
        _shownPercent = p;
    }
    if (_hpLabel)
        LuaObjectBridge::doLuaBySOS("set_hp_text", entityId().c_str(), _hpLabel, "cc.Label");
}

// Places the number 7 above the bar at the model's height. showBloodBar() ends with it because the
// parts may just have been built.
void SpriteThing::refreshHeadPos()
{
    const float height = static_cast<float>(getModelHeight());
    if (_bloodBg)
        _bloodBg->setPosition(Vec2(25, height));
    if (_hpLabel)
        _hpLabel->setPosition(Vec2(25, height + 7));
    LuaObjectBridge::doLuaByS2Int("set_blood_pos", entityId().c_str(), _type, 0);
}

} // namespace e2d
