#pragma once
// The sprite of every living entity: NPCs, players, the main player, heroes,
// followers and monsters. It draws the entity as an avatar of up to five
// layered part images (cloth, weapon, wing, hat, shield) cut from sheets
// whose frame rectangles come from the frame configuration, with a loading
// placeholder that later becomes the shadow, a name node, a head blood bar,
// a magic-weapon companion, a wing effect, a mount and named effects.
//
// It plays one action at a time from a first-in first-out queue of
// ActionData records; the shown frame is derived from the clock on every
// onRender, never counted. Moves slide the root node with engine actions
// that call back when the time is up. The server's notifications and the
// scripts drive it through the notify operations.
//
// Node tree once attached: root (child of the world layer) holds the body
// (part sprites, placeholder, wing effect, mount, body effects), the name
// node (z 10) and the blood bar and hp number (z 5).
//
// Main thread only. Script globals are read once, at construction.

#include "2d/core/Node.h"
#include "connection/WorldThing.h"
#include "math/Color3B.h"
#include "world/SpriteBase.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>

namespace e2d {

class ActionData;
class FrameData;
class FrameIndex;
class GLProgram;
class LoadEvent;
class MsgClock;
class ProgressTimer;
class Sprite;
class SpriteEffectShader;
class SpriteThingEffect;
class Texture2D;

namespace ui {
class LoadingBar;
class Text;
} // namespace ui

class SpriteThing : public SpriteBase, public WorldThing {
public:
    static constexpr int kPartCount = 5;
    static constexpr int kPAttrCount = 50;
    // Records waiting behind the running action; more are dropped (the
    // server's orders are outside input).
    static constexpr size_t kMaxQueuedActions = 256;

    enum Part : int { kPartCloth = 0, kPartWeapon = 1, kPartWing = 2, kPartHat = 3, kPartShield = 4 };

    // Action ids (pAttr 1 and ActionData info 0).
    enum Action : int { kActionIdle = 0, kActionWalk = 1, kActionRun = 2, kActionDie = 6, kActionFollowMove = 20 };

    // pAttr entries the native code uses.
    enum PAttrIndex : int {
        kPType = 0,
        kPAction = 1,
        kPSettledX = 2,
        kPSettledY = 3,
        kPDirection = 4,
        kPLogicX = 5,
        kPLogicY = 6,
        kPMoveMode = 7,
        kPDeathShown = 8,
        kPFirstFrame = 9,
        kPEndFrame = 10,
        kPWalkForRun = 12,
        kPTurnOnly = 13,
        kPInvisible = 17,
        kPFrozen = 18,
    };

    // Further attribute keys of living things.
    enum ThingKey : int {
        kKeyCloth = 3,
        kKeyWeapon = 4,
        kKeyWing = 5,
        kKeyHat = 6,
        kKeyShield = 7,
        kKeyMount = 8,
        kKeySpeed = 13,
        kKeyHp = 14,
        kKeyMaxHp = 15,
        kKeyMagicWeapon = 22,
        kKeyDefaultCloth = 25,
        kKeyMonsterOwner = 37,
        kKeyName = 42,
        kKeySecondLine = 46,
        kKeyNameWithoutSelection = 53,
        kKeyBloodMode = 54,
        kKeyPixelTouch = 61,
        kKeyOwner = 63,
        kKeyNameImage = 66,
        kKeyKeepOnDeath = 69,
        kKeyDeathShown = 70,
        kKeyWingEffect = 72,
    };

    // Script listener ids this sprite reports to.
    enum Listener : int {
        kListenerSetupDone = 5,
        kListenerAction = 20,
        kListenerBody = 41,
        kListenerEnterVisual = 45,
        kListenerLeaveVision = 46,
        kListenerArrived = 51,
    };

    // Kinds of notifyStatisChange.
    enum Status : int { kStatusInvisible = 0, kStatusFrozen = 1, kStatusStealth = 2 };

    // The clock every living thing reads (wall-clock milliseconds); null
    // restores the process clock.
    static void setClock(MsgClock* clock);
    static double now();

    // At most one name label is built per frame; the frame loop clears the
    // flag at the start of every frame.
    static void clearNameShown();
    static bool isNameShown();

    // The data stays owned by the world-state store; may be null.
    explicit SpriteThing(SvrerData* data);
    ~SpriteThing() override;

    // SpriteBase
    Node* getSprite() const override;
    void setLogicPos(int x, int y) override;
    uint32_t getLogicX() const override;
    uint32_t getLogicY() const override;
    void onRender() override;
    void attach(Node* layer) override;
    void detach() override;
    void removeSpriteEffect(const std::string& name) override;
    void leaveVision() override;
    void enterVisual() override;
    bool handleTouch(const Vec2& point) override;
    bool checkTouchThing(const Vec2& point) override;
    void doSelected(bool selected) override;
    void updateName(bool show = true) override;
    void refreshOthersName(bool show = true) override;
    void setShowOrHide(bool show) override;
    int getModelHeight() const override;
    void setShaderName(const std::string& program) override;

    // Action queue. pushAction: 0 dropped (no root, or the queue is full),
    // 1 queued, 2 started. Every record handed in is recycled by the sprite.
    virtual int pushAction(ActionData* record);
    virtual void doIdle();
    virtual void doAction(ActionData* record);
    virtual void doForceAction(ActionData* record);
    virtual void removeAllActions();
    virtual void doNextAction();
    virtual void actionCallBack();
    virtual void onMoveActionOverCallback(float duration = 0);
    virtual void actionDieCallBack();
    virtual void actionReset();
    void cancleMoving() override;

    // Notifications from the server and the scripts.
    void notifyWalk(int direction, int x, int y) override;
    void notifyRun(int direction, int x, int y, int moveMode = 0) override;
    virtual void notifyTurnDir(int direction);
    virtual void notifyUseSkill(int actionId, int x, int y, int duration = 0, int firstFrame = -1, int lastFrame = -1,
                                int mode = 0);
    virtual void notifyHitBack(int actionId, int x, int y, int duration = 0, int firstFrame = -1, int lastFrame = -1);
    virtual void notifyInjury(int holdMs);
    virtual void notifyRecovery();
    virtual void notifyDead(int delayMs);
    virtual void notifyRelive();
    virtual void notifyJump();
    void notifyForceMove(int direction, int x, int y) override;
    virtual void notifyModelChange();
    virtual void notifyMagicWeaponChange();
    virtual void notifyWingEffectChange();
    virtual void notifyStatisChange(int kind, int value);
    void notifyStopMove(int direction, int x, int y) override;

    // Model and display.
    virtual void updateModel();
    virtual void updateClothShader();
    virtual Sprite* getSprite2() const { return _bodySprite; }
    virtual Sprite* getThingNameSprite() const { return _nameSprite; }
    virtual Sprite* getMagicWeaponSprite() const { return _magicWeaponSprite; }
    virtual Sprite* getWingEffectSprite() const { return _wingEffectSprite; }
    virtual void setOpacity(uint8_t opacity);
    virtual void setOpacityNoName(uint8_t opacity);
    virtual void setColor(const Color3B& color = Color3B(255, 255, 255));
    virtual void setVisible(bool visible, bool withName = false, bool withLoading = false);

    // Name, titles and blood bar.
    virtual void realUpdateName();
    virtual void showBloodBar(int change = 0, bool force = false);
    virtual void refreshBloodBar();
    virtual void refreshHeadPos();

    virtual void refreshMagicWeaponPos(float duration = 0);
    void notifyFollowerPos(int direction, int x, int y) override;
    // Indexes above 49 (or below 0) read 0 and are not written.
    int PAttr(int index) override;
    void setPAttr(int index, int value) override;
    virtual void addPAttr(int index, int delta);
    virtual void handleNotifyMount();

    // The main player's and monsters' own steps; nothing here.
    void setCellState(int state) override;
    void addWalkPath(int direction, int steps) override;
    void doWalk() override;

    void setClothTexture(int part, Texture2D* texture);
    // scale packs two hundredths: x in the low 32 bits, y in the high ones
    // (0 keeps that scale). Null unless attached and the animation starts.
    SpriteEffectShader* addEffect(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                  int direction, bool noDownload, bool additive, int64_t scale);
    SpriteEffectShader* addEffectBody(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                      int direction, bool noDownload, bool additive, int64_t scale);
    bool isEffect(const std::string& name) const;
    SpriteEffectShader* getEffect(const std::string& name) const;
    // Queued records whose info index equals value.
    int conNumAction(int index, int value) const;
    void createBloodBar();

    FrameData* getDressFrame(int part) const;
    Texture2D* getClothTexture(int part) const;
    SpriteEffectShader* getclothSprite(int part) const;

    // State for the frame loop, the main player and tests.
    uint32_t getCurFrame() const { return _curFrame; }
    uint32_t getFrameCount() const { return _frameCount; }
    bool isAnimDone() const { return _animDone; }
    double getAnimStart() const { return _animStart; }
    double getAnimEnd() const { return _animEnd; }
    float getFrameDuration() const { return _frameDuration; }
    size_t getQueuedActionCount() const { return _actionQueue.size(); }
    bool isSelected() const { return _selected; }
    bool isMine() const { return _mine; }
    bool isHeroMine() const { return _heroMine; }
    bool isStealth() const { return _stealth; }
    bool isLoadingShown() const { return _loadingShown; }
    bool isNameDirty() const { return _nameDirty; }
    float getAvatarScale() const { return _avatarScale; }
    int getRenderTick() const { return _renderTick; }
    int getDieRenderTick() const { return _dieRenderTick; }
    int getMoveBase() const { return _moveBase; }
    int getNameSize() const { return _nameSize; }
    int getMountId() const { return _mountId; }
    double getInjuryHoldUntil() const { return _injuryHoldUntil; }
    double getLastBloodShow() const { return _lastBloodShow; }
    float getShownPercent() const { return _shownPercent; }
    Sprite* getLoadingSprite() const { return _loadingSprite; }
    FrameIndex* getFrameIndex() const { return _frameIndex; }
    SpriteThingEffect* getMountEffect() const { return _mountEffect; }
    ui::Text* getNameLabel() const { return _nameLabel; }
    ui::Text* getOtherLabel() const { return _otherLabel; }
    ui::Text* getHpLabel() const { return _hpLabel; }
    Sprite* getBloodBg() const { return _bloodBg; }
    ui::LoadingBar* getBloodBar() const { return _bloodBar; }
    ProgressTimer* getBloodTrail() const { return _bloodTrail; }
    int getAutoMoveX() const { return _autoMoveX; }
    int getAutoMoveY() const { return _autoMoveY; }
    void setAutoMove(int x, int y)
    {
        _autoMoveX = x;
        _autoMoveY = y;
    }

protected:
    // The entity id (key 0) as text.
    std::string entityId() const;
    // The script listener's name when registered, else empty.
    static std::string listenerName(int id);
    void showLoadingPlaceholder();
    void cancelPendingLoad(int part);
    void clearPart(int part, bool hideSprite);
    void loadPartImage(int part, const std::string& path, bool markMissingOnFailure);
    SpriteEffectShader* startEffect(const std::string& name, int effectId, int zOrder, const Vec2& position,
                                    int direction, bool noDownload, bool additive, int64_t scale, bool onBody);
    void removeCompanion(Sprite*& holder);
    Sprite* startCompanion(int effectId);
    void runMove(float duration, int x, int y);
    void onDeferredSetup();
    void removeNameLabels(bool withOther);
    ui::Text* makeNameLabel(const Color4B& color, bool centred);
    void dieAfterDelay();
    bool rootShown() const;

    bool _selected = false;
    std::array<int32_t, kPAttrCount> _pAttr{};
    std::map<std::string, SpriteEffectShader*> _effects; // each retained
    Sprite* _magicWeaponSprite = nullptr;                // retained while attached
    Sprite* _wingEffectSprite = nullptr;                 // retained while attached
    SpriteThingEffect* _mountEffect = nullptr;           // owned
    std::array<FrameData*, kPartCount> _dressFrames{};
    std::array<Texture2D*, kPartCount> _clothTextures{}; // each retained
    std::array<SpriteEffectShader*, kPartCount> _clothSprites{};
    std::map<int, LoadEvent*> _pendingLoads; // each retained
    std::deque<ActionData*> _actionQueue;    // owned records
    uint32_t _curFrame = 0;
    uint32_t _frameCount = 0;
    bool _animDone = true;
    double _animStart = 0;
    double _animEnd = 0;
    float _frameDuration = 0;
    double _injuryHoldUntil = 0;
    Sprite* _bloodBg = nullptr;
    ui::LoadingBar* _bloodBar = nullptr;
    ProgressTimer* _bloodTrail = nullptr;
    Sprite* _rootSprite = nullptr; // retained while attached
    Sprite* _bodySprite = nullptr;
    Sprite* _nameSprite = nullptr;
    Sprite* _loadingSprite = nullptr;
    FrameIndex* _frameIndex = nullptr;
    bool _loadingShown = false;
    ui::Text* _nameLabel = nullptr;
    ui::Text* _otherLabel = nullptr;
    ui::Text* _hpLabel = nullptr;
    bool _stealth = false;
    bool _nameDirty = false;
    bool _showName = false;
    double _hp = 0;
    double _maxHp = 0;
    float _shownPercent = 0;
    double _lastBloodShow = 0;
    int _autoMoveX = -1;
    int _autoMoveY = -1;
    int _renderTick = 25;
    int _dieRenderTick = 25;
    int _moveBase = 0;
    int _nameSize = 14;
    bool _heroMine = false;
    bool _mine = false;
    float _avatarScale = 1.0f;
    int _mountId = 0;
    bool _onAlphaCell = false;
    GLProgram* _clothProgram = nullptr;
};

} // namespace e2d
