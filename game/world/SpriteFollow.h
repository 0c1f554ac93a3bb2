#pragma once
// The living thing of a follower that belongs to the player: the client
// tells it where to go and it reports its own moves to the server (message
// 218); the server's follower moves slide it the same way. Script listener
// 47 hears of every cell it reaches, 48 of its detach. Main thread only.

#include "world/SpriteThing.h"

namespace e2d {

class SpriteFollow : public SpriteThing {
public:
    enum FollowListener : int {
        kListenerReached = 47,
        kListenerDetached = 48,
    };

    explicit SpriteFollow(SvrerData* data);
    ~SpriteFollow() override;

    // Slides to the cell, facing it, and tells the server. Refused (logged)
    // without a map or for a cell off the map.
    virtual void moveToPos(int x, int y);

    // SpriteThing
    void detach() override;
    void onMoveActionOverCallback(float duration = 0) override;
    void notifyStopMove(int direction, int x, int y) override;
};

} // namespace e2d
