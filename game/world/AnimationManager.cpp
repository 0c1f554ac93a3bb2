/*
 * Plays sprite sheet animations and gets the sheet first when it is needed. doAnimateAsync tries
 * the cached animation, then a sheet already present, then a download; the last two meet in
 * loadWithHold, whose callback onImageLoaded cuts the frames and lets run start the action. A
 * sheet that fails to load goes back through doAnimateAsync for another download until its failure
 * count reaches the limit. While a request waits, a shared hold keeps the sprite alive, and the
 * asynchronous callbacks return through the singleton.
 */
#include "world/AnimationManager.h"

#include "2d/actions/CallFunc.h"
#include "2d/actions/Repeat.h"
#include "2d/actions/RepeatForever.h"
#include "2d/actions/Sequence.h"
#include "2d/sprites/Animate.h"
#include "2d/sprites/Animation.h"
#include "2d/sprites/Sprite.h"
#include "2d/sprites/SpriteFrame.h"
#include "base/Log.h"
#include "world/CacheMgr.h"
#include "world/ConfigManager.h"
#include "world/FrameData.h"
#include "world/LoadEvent.h"
#include "world/MapDownloadListener.h"
#include "world/MapDownloads.h"

#include <memory>

namespace e2d {

namespace {

AnimationManager* s_animationManager = nullptr;

const char* const kAnimationFolders[AnimationManager::kKindCount] = {"cloth/",  "weapon/", "wing/", "hat/",
                                                                     "shield/", "effect/", "",      ""};

// Keeps the sprite alive while a request waits; the hold goes with the last
// copy of the pending callback, also when the callback is never called.
using AnimationSpriteHold = std::shared_ptr<Sprite>;

// All copies of the returned pointer share a single retain. onImageLoaded relies on this when it
// compares the sprite's reference count with 1.
AnimationSpriteHold holdAnimatedSprite(Sprite* sprite)
{
    sprite->retain();
    return AnimationSpriteHold(sprite, [](Sprite* s) { s->release(); });
}

} // namespace

AnimationManager* AnimationManager::getInstance()
{
    if (!s_animationManager)
        s_animationManager = new AnimationManager(ServesMap{});
    return s_animationManager;
}

void AnimationManager::destoryInstance()
{
    delete s_animationManager;
    s_animationManager = nullptr;
}

AnimationManager::AnimationManager() = default;

AnimationManager::AnimationManager(ServesMap)
{
    // What install returns is kept so that the destructor can put it back.
    _previousMapAnimations = MapAnimations::install(this);
}

AnimationManager::~AnimationManager()
{
    // Restores only while this manager is still the installed one, so a later installation is not
    // overwritten.
    if (MapAnimations::get() == this)
        MapAnimations::install(_previousMapAnimations);
    removeAllAnimation();
}

void AnimationManager::removeAllAnimation()
{
    // Gives back the retain that onImageLoaded took for each cached entry.
    for (auto& entry : _animations)
        entry.second->release();
    _animations.clear();
}

Animation* AnimationManager::getCachedAnimation(int kind, int id) const
{
    auto it = _animations.find(cacheKey(kind, id));
    return it == _animations.end() ? nullptr : it->second;
}

std::string AnimationManager::imageName(int kind, int id, int fileId)
{
    if (kind < 0 || kind >= kKindCount)
        return std::string();
    if (kind == kEffectKind)
        return std::string(kAnimationFolders[kind]) + std::to_string(id) + ".png";
    // Ids are grouped by hundreds: id 1234 with fileId 7 gives 1200 + 7, so kind 0 names
    // "cloth/1207.png". The sum is made in 64 bits because adding fileId to an id near the int
    // limit could overflow.
    return std::string(kAnimationFolders[kind]) + std::to_string(static_cast<int64_t>(id / 100) * 100 + fileId) +
           ".png";
}

bool AnimationManager::doAnimateAsync(Sprite* sprite, int kind, int id, int direction, int loops, bool download,
                                      bool cache, bool reverse, std::function<void()> done)
{
    if (!sprite)
        return false;
    // The key carries no direction, so a hit plays the frames of whichever direction was cached
    // first. It also comes before the frame data and direction checks below.
    if (Animation* cached = getCachedAnimation(kind, id)) {
        sprite->stopAllActions();
        run(sprite, cached, reverse, loops, done);
        return true;
    }
    FrameData* data = ConfigManager::getInstance()->getFrameData(kind, id);
    // The direction has to be checked here because onImageLoaded passes it on to GetValue as it
    // is.
    if (!data || kind < 0 || kind >= kKindCount || direction < 0 || direction >= data->DirCount())
        return false;

    const std::string image = imageName(kind, id, data->FileID());
    MapDownloads* downloads = MapDownloads::get();
    if (downloads->getDownLoaderState(image) == MapDownloads::kPresent) {
        loadImageAsync(image, sprite, kind, id, direction, loops, cache, reverse, std::move(done));
        return true;
    }
    if (!download)
        return false;
    // The count matters only on the download path: a sheet reported as present is loaded whatever
    // the count, and a successful load clears it.
    auto failures = _loadFailures.find(image);
    if (failures != _loadFailures.end() && failures->second >= kMaxLoadFailures)
        return false;

    AnimationSpriteHold hold = holdAnimatedSprite(sprite);
    MapDownloadListener* event = downloads->requestAddWithCallBack(
        image, false, [hold, kind, id, direction, loops, cache, reverse, done](const std::string& file) mutable {
            // Removed from the scene while its sheet was on its way.
            if (!hold || !hold->getParent())
                return;
            // The singleton is looked up instead of capturing this, because the requesting manager
            // may be gone by now; a further manager's results therefore land in the singleton's
            // cache. Moving the hold hands it to the load, so this callback no longer keeps the
            // sprite alive, and calling it again finds the hold empty and returns.
            AnimationManager::getInstance()->loadWithHold(file, std::move(hold), kind, id, direction, loops, cache,
                                                          reverse, done);
        });
    if (!event)
        return false;
    event->setArmed(true);
    return true;
}

void AnimationManager::loadImageAsync(const std::string& image, Sprite* sprite, int kind, int id, int direction,
                                      int loops, bool cache, bool reverse, std::function<void()> done)
{
    if (!sprite)
        return;
    loadWithHold(image, holdAnimatedSprite(sprite), kind, id, direction, loops, cache, reverse, std::move(done));
}

void AnimationManager::loadWithHold(const std::string& image, std::shared_ptr<Sprite> hold, int kind, int id,
                                    int direction, int loops, bool cache, bool reverse, std::function<void()> done)
{
    // Without frame data the request ends here: the hold is dropped and done is not called.
    if (!ConfigManager::getInstance()->getFrameData(kind, id))
        return;
    LoadEvent* event = CacheMgr::getInstance()->addImageAsync(
        image,
        [hold, image, kind, id, direction, loops, cache, reverse, done](Texture2D* texture) {
            AnimationManager::getInstance()->onImageLoaded(texture, image, hold.get(), kind, id, direction, loops,
                                                           cache, reverse, done);
        },
        false);
    if (event)
        event->setArmed(true);
}

void AnimationManager::onImageLoaded(Texture2D* texture, const std::string& image, Sprite* sprite, int kind, int id,
                                     int direction, int loops, bool cache, bool reverse,
                                     const std::function<void()>& done)
{
    if (!texture) {
        // Bad bytes on the device: fetch the sheet anew, a few times at most.
        const int failures = ++_loadFailures[image];
        // Has to come before the retry, since doAnimateAsync would load the same bytes again if
        // the state still read kPresent.
        MapDownloads::get()->setDownLoadState(image, 0);
        // With a limit of 3, failures 1 and 2 fetch the sheet again and the third gives up without
        // calling done.
        if (failures >= kMaxLoadFailures) {
            log("sheet %s failed to load %d times; not fetched again", image.c_str(), failures);
            return;
        }
        // The retry may download even if the first request was made with download off, and it
        // takes its own hold on the sprite.
        doAnimateAsync(sprite, kind, id, direction, loops, true, cache, reverse, done);
        return;
    }
    FrameData* data = ConfigManager::getInstance()->getFrameData(kind, id);
    if (!data || data->FrameCount() == 0)
        return;
    _loadFailures.erase(image);

    Vector<SpriteFrame*> frames;
    for (int i = 0; i < data->FrameCount(); ++i) {
        const int x = data->GetValue(direction, i, 0);
        const int y = data->GetValue(direction, i, 1);
        const int w = data->GetValue(direction, i, 2);
        const int h = data->GetValue(direction, i, 3);
        const int ox = data->GetValue(direction, i, 4);
        const int oy = data->GetValue(direction, i, 5);
        const int r = data->GetValue(direction, i, 6);
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(x, y, w, h));
        frame->setRotated(r == 2);
        // Turns the corner (ox, oy) into the frame's centre and flips y: ox -20, oy -60, w 40 and
        // h 80 give (0, 20). The halves are integer divisions, so w 51 adds 25.
        frame->setOffset(Vec2(static_cast<float>(ox + w / 2), static_cast<float>(-(oy + h / 2))));
        frames.pushBack(frame);
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, kFrameDelay, 1);
    const int64_t key = cacheKey(kind, id);
    // The first animation built for a key stays. A later one still runs on its sprite but is not
    // kept.
    if (cache && _animations.find(key) == _animations.end()) {
        animation->retain();
        _animations[key] = animation;
    }
    // The request holds one reference: is anyone else still showing it?
    if (sprite->getReferenceCount() > 1) {
        // Ends every action on the sprite, not just an earlier animation, so the two cannot set
        // frames in turn.
        sprite->stopAllActions();
        run(sprite, animation, reverse, loops, done);
    }
}

// One pass of eight frames at kFrameDelay takes 0.32 seconds. A loops value of 3 plays three
// passes, and a negative one plays a single pass.
void AnimationManager::run(Sprite* sprite, Animation* animation, bool reverse, int loops,
                           const std::function<void()>& done)
{
    Animate* animate = Animate::create(animation);
    ActionInterval* action = reverse ? static_cast<ActionInterval*>(animate->reverse()) : animate;
    if (loops == 0) {
        sprite->runAction(RepeatForever::create(action));
        return;
    }
    FiniteTimeAction* repeated = Repeat::create(action, static_cast<unsigned int>(loops < 0 ? 1 : loops));
    // done is chained behind the repeats, so stopping the sprite's actions early also drops the
    // call.
    if (done)
        repeated = Sequence::createWithTwoActions(repeated, CallFunc::create(done));
    sprite->runAction(repeated);
}

} // namespace e2d
