#pragma once
// An item lying on the ground (entity type 503): one image at the centre of
// its cell, named by the item's attributes (a frame of a loaded sheet or an
// image file), shown after an optional drop delay, with named frame effects
// on it. It is touched by tapping its cell. The scripts draw its name
// ("refresh_drop_item") and take it away ("remove_item_name"). Main thread
// only.

#include "world/SpriteBase.h"

#include <map>
#include <string>

namespace e2d {

class Sprite;
class SpriteEffectShader;

class SpriteItem : public SpriteBase {
public:
    // Attributes: the delay before the item appears (ms) and its image.
    static constexpr int kKeyDelay = 65;
    static constexpr int kKeyImage = 66;
    static constexpr const char* kDelayKey = "delay_add";
    static constexpr const char* kShowFunction = "refresh_drop_item";
    static constexpr const char* kRemoveFunction = "remove_item_name";

    explicit SpriteItem(SvrerData* data);
    ~SpriteItem() override;

    Node* getSprite() const override;
    void setLogicPos(int x, int y) override;
    uint32_t getLogicX() const override { return static_cast<uint32_t>(_logicX); }
    uint32_t getLogicY() const override { return static_cast<uint32_t>(_logicY); }
    void onRender() override;
    void attach(Node* layer) override;
    void detach() override;
    void removeSpriteEffect(const std::string& name) override;
    bool handleTouch(const Vec2& point) override;

    void playAddAction();
    void setItemName();
    // The running effect of that name, or a new one kept on the item. A
    // sprite whose animation could not start is returned but not kept.
    SpriteEffectShader* addEffect(const std::string& name, int effectId, int zOrder, const Vec2& position = Vec2::ZERO,
                                  int direction = 0, bool noDownload = false);
    bool isEffect(const std::string& name) const { return _effects.count(name) != 0; }

    // Items lower on the screen draw over higher ones while set (all items).
    static void setSort(bool sortByDepth);
    static bool isSorted();

private:
    void applyImage(const std::string& name);
    void releaseEffects();
    std::string entityId() const;

    std::map<std::string, SpriteEffectShader*> _effects; // each retained
    Sprite* _itemSprite = nullptr;                       // retained while attached
    int _logicX = 0;
    int _logicY = 0;
    bool _imageDirty = false;
};

} // namespace e2d
