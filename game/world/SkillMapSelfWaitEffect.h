#pragma once
// A skill effect that waits: on a cell (no caster), on the caster for a
// number of passes, or, with no passes, as a still image ("other/<id>.png")
// that follows the caster until the skill is removed.

#include "world/SpriteSkillEffect.h"

namespace e2d {

class LoadEvent;
class Sprite;
class Texture2D;

class SkillMapSelfWaitEffect : public SpriteSkillEffect {
public:
    SkillMapSelfWaitEffect(const std::string& ownerId, int effectId, int delay, int loopTime, int direction, int x,
                           int y, int zOrder, int loops);
    ~SkillMapSelfWaitEffect() override;

    void onRender() override;

    Sprite* getImageSprite() const { return _imageSprite; }

private:
    void onCellRender();
    void onImageRender(Node* root);
    void onImageLoaded(Texture2D* texture);
    void cancelLoad();

    LoadEvent* _pendingLoad = nullptr;
    Sprite* _imageSprite = nullptr;
    int _zOrder;
    int _loops;
};

} // namespace e2d
