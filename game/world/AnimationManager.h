#pragma once
// Turns one image sheet and its frame data into a frame animation and runs
// it on a sprite, fetching the sheet through the installed MapDownloads when
// it is not on the device. The sheet is chosen by a kind (the layer: cloth,
// weapon, wing, hat, shield, effect) and an id; built animations may be kept
// under kind + 100 x id and reused for any direction.
//
// While the singleton exists it is the installed MapAnimations. Main thread
// only; loads and downloads complete on the main thread.

#include "world/MapAnimations.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace e2d {

class Animation;
class FiniteTimeAction;
class Sprite;
class Texture2D;

class AnimationManager : public MapAnimations {
public:
    static constexpr int kKindCount = 8;
    static constexpr int kEffectKind = 5;
    static constexpr float kFrameDelay = 0.04f;
    // Loads of one sheet that may fail (undecodable bytes) before it is no
    // longer fetched again.
    static constexpr int kMaxLoadFailures = 3;

    static AnimationManager* getInstance();
    static void destoryInstance();

    // A further manager with an animation cache of its own (scripts' "new");
    // the map's animations keep going through the singleton.
    AnimationManager();
    ~AnimationManager() override;

    void removeAllAnimation();

    // True when the animation was started or is on its way. loops 0 runs
    // forever and never calls done; otherwise done runs after the last loop.
    bool doAnimateAsync(Sprite* sprite, int kind, int id, int direction, int loops, bool download, bool cache,
                        bool reverse, std::function<void()> done) override;
    void loadImageAsync(const std::string& image, Sprite* sprite, int kind, int id, int direction, int loops,
                        bool cache, bool reverse, std::function<void()> done);

    // "cloth/1200.png" for kind 0 and id 1234; "effect/1234.png" for kind 5.
    static std::string imageName(int kind, int id, int fileId);
    static int64_t cacheKey(int kind, int id) { return kind + 100 * static_cast<int64_t>(id); }

    Animation* getCachedAnimation(int kind, int id) const;

private:
    // The singleton: the map's animations go through it while it lives.
    struct ServesMap {};
    explicit AnimationManager(ServesMap);

    void loadWithHold(const std::string& image, std::shared_ptr<Sprite> hold, int kind, int id, int direction,
                      int loops, bool cache, bool reverse, std::function<void()> done);
    void onImageLoaded(Texture2D* texture, const std::string& image, Sprite* sprite, int kind, int id, int direction,
                       int loops, bool cache, bool reverse, const std::function<void()>& done);
    static void run(Sprite* sprite, Animation* animation, bool reverse, int loops, const std::function<void()>& done);

    std::unordered_map<int64_t, Animation*> _animations; // each retained
    std::unordered_map<std::string, int> _loadFailures;
    MapAnimations* _previousMapAnimations = nullptr;
};

} // namespace e2d
